import { Check } from "lucide-react";
import { useState } from "react";
import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { formatPlanPrice, PAYMENT_FOOTER } from "./billingFormat";
import type { PlanCatalogue } from "./planCatalogue";

export interface CompactPlanPickerProps {
  catalogue: PlanCatalogue;
  /** The organization-creation dialog is working (creating the workspace). */
  dialogBusy: boolean;
  dialogError: string | null;
  onFreePlan(planId: string): void;
  onPaidPlan(planId: string): void;
  onBack(): void;
}

/** The plan stage of the organization-creation dialog. */
export function CompactPlanPicker({ catalogue, dialogBusy, dialogError, onFreePlan, onPaidPlan, onBack }: CompactPlanPickerProps) {
  const state = useStore(catalogue.store);
  const [chosen, setChosen] = useState<string | null>(null);

  if (state.plansLoading) return <p className="py-8 text-center text-sm text-ink-muted">Loading plans...</p>;

  const error = dialogError ?? state.checkoutError ?? state.plansError;
  const busy = dialogBusy || state.checkoutStarting;
  const choose = (planId: string, isFree: boolean) => {
    if (busy) return;
    setChosen(planId);
    if (isFree) onFreePlan(planId);
    else onPaidPlan(planId);
  };

  return (
    <div className="space-y-4">
      <div>
        <h2 className="text-lg font-semibold">Choose your plan</h2>
        <p className="text-sm text-ink-muted">Select a plan that fits your team&apos;s needs. You can upgrade anytime.</p>
      </div>
      {error && (
        <p role="alert" className="text-sm text-danger">
          {error}
        </p>
      )}
      <ul className="space-y-2">
        {state.plans.map((plan) => (
          <li key={plan.id}>
            <button
              type="button"
              aria-pressed={chosen === plan.id}
              aria-disabled={busy}
              onClick={() => choose(plan.id, plan.isFree)}
              className={cn(
                "w-full rounded-lg border p-3 text-left transition-colors hover:bg-accent-soft",
                chosen === plan.id ? "border-accent" : "border-hair",
              )}
            >
              <div className="flex items-center gap-2">
                <span className="font-medium">{plan.name}</span>
                {chosen === plan.id && <Check aria-label="Chosen" strokeWidth={1.75} className="size-4 text-accent" />}
                {plan.isPopular && <span className="rounded-full bg-accent-soft px-2 text-xs font-semibold text-accent">Popular</span>}
                <span className="ml-auto font-semibold">
                  {formatPlanPrice(plan)}
                  {!plan.isFree && <span className="text-xs font-normal text-ink-muted">/month</span>}
                </span>
              </div>
              <p className="text-sm text-ink-muted">{plan.description}</p>
              <p className="text-xs text-ink-subtle">
                {plan.memberLimit} members • {plan.storageLimit} storage • {plan.historyLimit} history
              </p>
            </button>
          </li>
        ))}
      </ul>
      <p className="text-center text-xs text-ink-muted">{PAYMENT_FOOTER}</p>
      <Button variant="ghost" onClick={onBack}>
        Back
      </Button>
    </div>
  );
}
