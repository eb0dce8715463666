import { Users, Zap } from "lucide-react";
import { Logo } from "../ui/Logo";

const cards = [
  { icon: Zap, title: "Lightning fast", text: "Built for speed with modern real-time infrastructure" },
  { icon: Users, title: "Team-first", text: "Collaboration features that scale with your team" },
] as const;

export function LoginArtwork() {
  return (
    <aside className="relative hidden w-[45%] flex-col justify-between overflow-hidden bg-[#0a0a0a] p-12 text-[#f4f4f4] lg:flex">
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -right-32 -top-32 size-[28rem] rounded-full bg-[radial-gradient(circle,rgba(246,100,31,0.35),transparent_65%)]"
      />
      <div
        aria-hidden="true"
        className="pointer-events-none absolute -bottom-40 -left-24 size-[30rem] rounded-full bg-[radial-gradient(circle,rgba(61,92,196,0.3),transparent_65%)]"
      />
      <div className="relative flex items-center gap-3">
        <Logo dark className="size-10" />
        <span className="text-xl font-semibold tracking-tight">Corvane</span>
      </div>
      <div className="relative">
        <p className="max-w-md text-4xl font-semibold leading-tight tracking-tight">Real-time collaboration that just works</p>
        <div className="mt-10 grid gap-4">
          {cards.map(({ icon: Icon, title, text }) => (
            <div key={title} className="flex gap-4 rounded-xl border border-white/10 bg-white/5 p-5 backdrop-blur">
              <Icon className="mt-0.5 size-5 shrink-0 text-[#fb8a4e]" strokeWidth={1.75} aria-hidden="true" />
              <div>
                <p className="font-medium">{title}</p>
                <p className="mt-1 text-sm text-white/70">{text}</p>
              </div>
            </div>
          ))}
        </div>
      </div>
      <p className="relative text-xs text-white/50">© Corvane</p>
    </aside>
  );
}
