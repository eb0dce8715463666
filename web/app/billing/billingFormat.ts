import type { Plan } from "./billingApi";

// How plans and billing states read on screen.

export const PAYMENT_FOOTER = "Secure payment powered by Dodo Payments. Cancel anytime.";

/** Monthly price in whole units of the plan's currency, e.g. "$12"; "Free" for a free plan. */
export function formatPlanPrice(plan: Pick<Plan, "price" | "currency" | "isFree">): string {
  if (plan.isFree) return "Free";
  return formatMoney(plan.price, plan.currency);
}

export function formatMoney(minorUnits: number, currency: string): string {
  return new Intl.NumberFormat("en-US", {
    style: "currency",
    currency,
    minimumFractionDigits: 0,
    maximumFractionDigits: 0,
  }).format(minorUnits / 100);
}

/** "25% OFF" when the original price is above the price; otherwise none. */
export function discountBadge(plan: Pick<Plan, "price" | "originalPrice">): string | null {
  const original = plan.originalPrice;
  if (original === null || original === undefined || original <= plan.price || original <= 0) return null;
  return `${Math.round(((original - plan.price) / original) * 100)}% OFF`;
}

export type StatusClass = "paid" | "failed" | "cancelled" | "unknown";

export function classifyStatus(status: string): StatusClass {
  switch (status) {
    case "active":
    case "trialing":
      return "paid";
    case "payment_failed":
    case "subscription_failed":
      return "failed";
    case "payment_cancelled":
      return "cancelled";
    default:
      return "unknown";
  }
}
