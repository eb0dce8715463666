import { CHECKOUT_PLAN_KEY, CHECKOUT_SESSION_KEY } from "../../api/session/storage";
import type { BillingApi } from "./billingApi";

// Leaving for the payment page and coming back. Both are full page loads in
// the same window, so session storage carries the checkout keys across.

export interface PageEnvironment {
  /** The interface's own origin ("corvane://app" inside the desktop host). */
  origin: string;
  /** Loads an address in this window. */
  assign(url: string): void;
  storage: Pick<Storage, "setItem">;
}

interface OriginParts {
  origin: string;
  protocol: string;
  host: string;
}

/** A custom scheme may report its origin as "null"; scheme and host still name it. */
export function interfaceOrigin(location: OriginParts): string {
  if (location.origin && location.origin !== "null") return location.origin;
  return `${location.protocol}//${location.host}`;
}

export function browserPageEnvironment(): PageEnvironment {
  return {
    origin: interfaceOrigin(window.location),
    assign: (url) => window.location.assign(url),
    storage: window.sessionStorage,
  };
}

export const paymentReturnUrl = (origin: string): string => `${origin}/payment-verification`;
export const workspaceUrl = (origin: string): string => `${origin}/`;

export interface CheckoutOptions {
  returnUrl?: string;
  /** Runs just before the page leaves for the payment page (closing a dialog). */
  beforeLeave?: () => void;
}

/**
 * Starts checkout for a plan and leaves the page: back into the workspace for
 * a free plan (no keys kept), else to the provider with the keys stored.
 */
export async function runCheckout(api: BillingApi, planId: string, env: PageEnvironment, options: CheckoutOptions = {}): Promise<void> {
  const answer = await api.createCheckout(planId, options.returnUrl ?? paymentReturnUrl(env.origin));
  if (answer.isFree) {
    env.assign(workspaceUrl(env.origin));
    return;
  }
  env.storage.setItem(CHECKOUT_SESSION_KEY, answer.sessionId ?? "");
  env.storage.setItem(CHECKOUT_PLAN_KEY, planId);
  options.beforeLeave?.();
  env.assign(answer.checkoutUrl);
}

export const FREE_PLAN_ID = "hacker";

/**
 * The organization-creation dialog's free plan: applied by the service at
 * once; the dialog carries on, whatever addresses the answer names.
 */
export async function chooseFreePlan(api: BillingApi, env: Pick<PageEnvironment, "origin">): Promise<void> {
  await api.createCheckout(FREE_PLAN_ID, workspaceUrl(env.origin));
}

/** The dialog's paid plan: the usual checkout, closing the dialog before leaving. */
export function choosePaidPlan(api: BillingApi, planId: string, env: PageEnvironment, closeDialog: () => void): Promise<void> {
  return runCheckout(api, planId, env, { returnUrl: workspaceUrl(env.origin), beforeLeave: closeDialog });
}
