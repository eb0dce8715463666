import type { ReactNode } from "react";
import { isDarkThemeActive } from "../theme";
import { Logo } from "../ui/Logo";

/** The frame shared by the plan and payment screens. */
export function BillingScreen({ children, wide = false }: { children: ReactNode; wide?: boolean }) {
  return (
    <div className="min-h-full overflow-y-auto bg-background-app px-6 py-10 text-ink">
      <div className={wide ? "mx-auto max-w-5xl" : "mx-auto max-w-lg"}>
        <div className="mb-8 flex justify-center">
          <Logo dark={isDarkThemeActive()} />
        </div>
        {children}
      </div>
    </div>
  );
}

export function Notice({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="rounded-xl border border-hair bg-surface p-8 text-center shadow-sm">
      <h1 className="text-xl font-semibold">{title}</h1>
      <div className="mt-3 space-y-3 text-sm text-ink-muted">{children}</div>
    </section>
  );
}
