import { Check } from "lucide-react";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import type { Plan } from "./billingApi";
import { discountBadge, formatMoney, formatPlanPrice } from "./billingFormat";

export interface PlanCardProps {
  plan: Plan;
  processing: boolean;
  selected: boolean;
  disabled: boolean;
  onChoose(planId: string): void;
}

function buttonLabel({ plan, processing, selected }: Pick<PlanCardProps, "plan" | "processing" | "selected">): string {
  if (processing) return "Processing...";
  if (selected) return "Selected";
  return plan.isFree ? "Get Started Free" : "Get Started";
}

export function PlanCard({ plan, processing, selected, disabled, onChoose }: PlanCardProps) {
  const discount = discountBadge(plan);
  const original = plan.originalPrice;
  return (
    <article
      aria-label={plan.name}
      className={cn(
        "relative flex flex-col rounded-xl border bg-surface p-6 shadow-sm",
        plan.isPopular ? "border-accent ring-1 ring-accent" : "border-hair",
      )}
    >
      {plan.isPopular && (
        <span className="absolute -top-3 left-1/2 -translate-x-1/2 rounded-full bg-accent px-3 py-0.5 text-xs font-semibold text-ink-inverse">
          Most Popular
        </span>
      )}
      <div className="flex items-center gap-2">
        <h2 className="text-lg font-semibold">{plan.name}</h2>
        {discount && <span className="rounded-full bg-success-soft px-2 py-0.5 text-xs font-semibold text-success">{discount}</span>}
      </div>
      <p className="mt-1 text-sm text-ink-muted">{plan.description}</p>
      <div className="mt-4 flex items-baseline gap-2">
        <span className="text-3xl font-bold">{formatPlanPrice(plan)}</span>
        {!plan.isFree && <span className="text-sm text-ink-muted">/month</span>}
        {!plan.isFree && original !== null && original !== undefined && original > plan.price && (
          <span className="text-sm text-ink-subtle line-through">{formatMoney(original, plan.currency)}/month</span>
        )}
      </div>
      <dl className="mt-4 space-y-1 text-sm">
        <div className="flex justify-between">
          <dt className="text-ink-muted">Team members</dt>
          <dd>Up to {plan.memberLimit}</dd>
        </div>
        <div className="flex justify-between">
          <dt className="text-ink-muted">Storage</dt>
          <dd>{plan.storageLimit}</dd>
        </div>
        <div className="flex justify-between">
          <dt className="text-ink-muted">Message history</dt>
          <dd>{plan.historyLimit}</dd>
        </div>
      </dl>
      <ul className="mt-4 flex-1 space-y-2 text-sm">
        {plan.features.map((feature) => (
          <li key={feature} className="flex items-start gap-2">
            <Check aria-hidden="true" strokeWidth={1.75} className="mt-0.5 size-4 shrink-0 text-success" />
            <span>{feature}</span>
          </li>
        ))}
      </ul>
      <Button
        className="mt-6 w-full"
        variant={plan.isPopular ? "primary" : "secondary"}
        disabled={disabled}
        onClick={() => onChoose(plan.id)}
      >
        {buttonLabel({ plan, processing, selected })}
      </Button>
    </article>
  );
}
