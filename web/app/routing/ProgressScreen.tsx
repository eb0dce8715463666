import { Check } from "lucide-react";
import { useEffect, useState } from "react";
import { Logo } from "../ui/Logo";
import { Spinner } from "../ui/Spinner";
import { cn } from "../ui/cn";
import { isDarkThemeActive } from "../theme";
import { usePrefersReducedMotion } from "../usePrefersReducedMotion";
import { PROGRESS_STEPS, PROGRESS_STEP_MS, progressStepAt } from "./progressSteps";

/** Shown while a route guard runs; it advances with time, not with real progress. */
export function ProgressScreen() {
  const reducedMotion = usePrefersReducedMotion();
  const [active, setActive] = useState(0);

  useEffect(() => {
    const started = Date.now();
    const timer = setInterval(() => {
      const step = progressStepAt(Date.now() - started);
      setActive(step);
      if (step === PROGRESS_STEPS.length - 1) clearInterval(timer);
    }, PROGRESS_STEP_MS);
    return () => clearInterval(timer);
  }, []);

  const total = PROGRESS_STEPS.length;
  return (
    <div className="flex min-h-full items-center justify-center bg-background-app p-6" role="status" aria-live="polite">
      <div className="w-full max-w-md rounded-2xl border border-hair bg-surface p-8 shadow-md">
        <Logo dark={isDarkThemeActive()} />
        <h1 className="mt-6 text-xl font-semibold text-ink">Getting Corvane ready</h1>
        <p className="mt-1 text-sm text-ink-muted">Syncing the essentials so you land in the right workspace.</p>
        <div className="mt-6 flex items-center gap-3">
          <div className="h-1.5 flex-1 overflow-hidden rounded-full bg-surface-sunken">
            <div
              className="h-full rounded-full bg-accent transition-[width] ease-out"
              style={{ width: `${((active + 1) / total) * 100}%`, transitionDuration: reducedMotion ? "150ms" : "700ms" }}
            />
          </div>
          <span className="text-xs tabular-nums text-ink-muted">{`${active + 1}/${total}`}</span>
        </div>
        <ol className="mt-6 space-y-4">
          {PROGRESS_STEPS.map((step, index) => (
            <li key={step.title} className="flex gap-3" aria-current={index === active ? "step" : undefined}>
              <span
                className={cn(
                  "flex size-6 shrink-0 items-center justify-center rounded-full border text-xs",
                  index < active ? "border-accent bg-accent text-ink-inverse" : "border-hair-strong text-ink-muted",
                )}
              >
                {index < active ? (
                  <Check className="size-3.5" strokeWidth={1.75} aria-hidden="true" />
                ) : index === active ? (
                  <Spinner className={cn("size-3.5", reducedMotion && "animate-none")} />
                ) : (
                  index + 1
                )}
              </span>
              <div>
                <p className={cn("text-sm font-medium", index <= active ? "text-ink" : "text-ink-subtle")}>{step.title}</p>
                <p className="text-xs text-ink-muted">{step.description}</p>
              </div>
            </li>
          ))}
        </ol>
      </div>
    </div>
  );
}
