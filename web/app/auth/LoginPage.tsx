import { useSearchParams } from "react-router-dom";
import { Logo } from "../ui/Logo";
import { isDarkThemeActive } from "../theme";
import { LoginArtwork } from "./LoginArtwork";
import { LoginForm } from "./LoginForm";
import { inviteHeading, inviteKind } from "./inviteLogin";
import { useInviteValidation } from "./useInviteValidation";

export function LoginPage() {
  const [params] = useSearchParams();
  const inviteToken = params.get("inviteToken") || null;
  const email = params.get("email") ?? "";
  const invite = useInviteValidation(inviteToken);
  const [title, subtitle] = inviteHeading(inviteKind(invite.details));

  return (
    <div className="flex min-h-full bg-surface text-ink">
      <LoginArtwork />
      <main className="flex flex-1 items-center justify-center p-6">
        <div className="w-full max-w-[440px]">
          <div className="mb-8 lg:hidden">
            <Logo dark={isDarkThemeActive()} />
          </div>
          <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
          <p className="mt-1 text-sm text-ink-muted">{subtitle}</p>
          <div className="mt-8">
            <LoginForm key={`${inviteToken ?? ""}:${email}`} inviteToken={inviteToken} initialEmail={email} invite={invite} />
          </div>
        </div>
      </main>
    </div>
  );
}
