import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { CorvaneApiError, requestJson } from "../../api/request";
import { TOKEN_KEY } from "../../api/session/storage";

// Plans, checkout, billing status and the customer portal. Only the plan list
// goes without a session; the others read the stored token and refuse at
// once without one.

export const planSchema = z.object({
  id: z.string(),
  name: z.string(),
  description: z.string().catch(""),
  price: z.number(),
  originalPrice: z.number().nullable().optional(),
  currency: z.string().catch("USD"),
  isFree: z.boolean().catch(false),
  isPopular: z.boolean().catch(false),
  memberLimit: z.union([z.number(), z.string()]).catch(""),
  storageLimit: z.string().catch(""),
  historyLimit: z.string().catch(""),
  features: z.array(z.string()).catch([]),
});
export type Plan = z.infer<typeof planSchema>;

const plansAnswer = z.object({ plans: z.array(planSchema) });

const checkoutAnswer = z.object({
  checkoutUrl: z.string(),
  sessionId: z.string().nullable().optional(),
  isFree: z.boolean().catch(false),
});
export type CheckoutAnswer = z.infer<typeof checkoutAnswer>;

const statusAnswer = z.object({ subscriptionStatus: z.string().catch("") });
const portalAnswer = z.object({ portalUrl: z.string() });

export const FALLBACK = {
  plans: "Failed to fetch billing plans",
  checkout: "Failed to create checkout session",
  status: "Failed to fetch billing status",
  portal: "Failed to get customer portal",
} as const;

function storedToken(): string {
  const token = localStorage.getItem(TOKEN_KEY);
  if (!token) throw new Error("Authentication required");
  return token;
}

function parse<T>(schema: z.ZodType<T>, answer: unknown, fallback: string): T {
  const result = schema.safeParse(answer);
  if (!result.success) throw new CorvaneApiError(fallback, 200, null);
  return result.data;
}

export async function fetchPlans(): Promise<Plan[]> {
  const answer = await requestJson(buildApiUrl("api/billing/plans"), { fallbackError: FALLBACK.plans, cache: "no-store" });
  return parse(plansAnswer, answer, FALLBACK.plans).plans;
}

export async function createCheckout(planId: string, returnUrl: string): Promise<CheckoutAnswer> {
  const token = storedToken();
  const answer = await requestJson(buildApiUrl("billing/checkout"), {
    method: "POST",
    token,
    body: { planId, returnUrl },
    fallbackError: FALLBACK.checkout,
  });
  return parse(checkoutAnswer, answer, FALLBACK.checkout);
}

export async function fetchBillingStatus(): Promise<string> {
  const token = storedToken();
  const answer = await requestJson(buildApiUrl("billing/status"), { token, fallbackError: FALLBACK.status, cache: "no-store" });
  return parse(statusAnswer, answer, FALLBACK.status).subscriptionStatus;
}

export async function fetchPortalUrl(): Promise<string> {
  const token = storedToken();
  const answer = await requestJson(buildApiUrl("billing/portal"), { token, fallbackError: FALLBACK.portal, cache: "no-store" });
  return parse(portalAnswer, answer, FALLBACK.portal).portalUrl;
}

export interface BillingApi {
  fetchPlans(): Promise<Plan[]>;
  createCheckout(planId: string, returnUrl: string): Promise<CheckoutAnswer>;
  fetchBillingStatus(): Promise<string>;
  fetchPortalUrl(): Promise<string>;
}

export const billingApi: BillingApi = { fetchPlans, createCheckout, fetchBillingStatus, fetchPortalUrl };
