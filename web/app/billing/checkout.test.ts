import { describe, expect, it, vi } from "vitest";
import type { BillingApi, CheckoutAnswer } from "./billingApi";
import { chooseFreePlan, choosePaidPlan, interfaceOrigin, runCheckout, type PageEnvironment } from "./checkout";
import { createPlanCatalogue } from "./planCatalogue";

function environment() {
  const stored = new Map<string, string>();
  const assign = vi.fn();
  const env: PageEnvironment = {
    origin: "corvane://app",
    assign,
    storage: { setItem: (key, value) => void stored.set(key, value) },
  };
  return { env, stored, assign };
}

function api(answer: CheckoutAnswer | Error | Promise<CheckoutAnswer>): BillingApi & { createCheckout: ReturnType<typeof vi.fn> } {
  return {
    fetchPlans: vi.fn(async () => []),
    createCheckout: vi.fn(async () => {
      if (answer instanceof Error) throw answer;
      return answer;
    }),
    fetchBillingStatus: vi.fn(async () => "none"),
    fetchPortalUrl: vi.fn(async () => "https://portal"),
  };
}

describe("checkout", () => {
  it("a paid plan stores both keys and leaves for the payment page, returning to payment verification", async () => {
    const { env, stored, assign } = environment();
    const billing = api({ checkoutUrl: "http://pay/checkout/s1", sessionId: "s1", isFree: false });
    await runCheckout(billing, "team", env);
    expect(billing.createCheckout).toHaveBeenCalledWith("team", "corvane://app/payment-verification");
    expect(Object.fromEntries(stored)).toEqual({ checkoutSessionId: "s1", checkoutPlanId: "team" });
    expect(assign).toHaveBeenCalledWith("http://pay/checkout/s1");
  });

  it("a missing session id is stored as empty", async () => {
    const { env, stored } = environment();
    await runCheckout(api({ checkoutUrl: "http://pay", isFree: false }), "business", env);
    expect(stored.get("checkoutSessionId")).toBe("");
  });

  it("an answer saying isFree goes straight back to the workspace and stores no keys", async () => {
    const { env, stored, assign } = environment();
    await runCheckout(api({ checkoutUrl: "http://elsewhere", sessionId: "s9", isFree: true }), "team", env);
    expect(stored.size).toBe(0);
    expect(assign).toHaveBeenCalledExactlyOnceWith("corvane://app/");
  });

  it("the dialog's free plan checks out hacker and leaves nothing, whatever the answer names", async () => {
    const { env, stored, assign } = environment();
    const billing = api({ checkoutUrl: "http://elsewhere", isFree: true });
    await chooseFreePlan(billing, env);
    expect(billing.createCheckout).toHaveBeenCalledWith("hacker", "corvane://app/");
    expect(assign).not.toHaveBeenCalled();
    expect(stored.size).toBe(0);
  });

  it("the dialog's paid plan closes the dialog before the page leaves", async () => {
    const { env, assign } = environment();
    const order: string[] = [];
    assign.mockImplementation(() => order.push("leave"));
    const billing = api({ checkoutUrl: "http://pay", sessionId: "s2", isFree: false });
    await choosePaidPlan(billing, "team", env, () => order.push("close"));
    expect(billing.createCheckout).toHaveBeenCalledWith("team", "corvane://app/");
    expect(order).toEqual(["close", "leave"]);
  });

  it("a custom scheme reporting a null origin still names scheme and host", () => {
    expect(interfaceOrigin({ origin: "null", protocol: "corvane:", host: "app" })).toBe("corvane://app");
    expect(interfaceOrigin({ origin: "http://127.0.0.1:8787", protocol: "http:", host: "127.0.0.1:8787" })).toBe("http://127.0.0.1:8787");
  });
});

describe("plan catalogue", () => {
  it("ignores choices while a checkout starts and keeps the first plan chosen", async () => {
    const { env } = environment();
    let finish: (answer: CheckoutAnswer) => void = () => undefined;
    const billing = api(new Promise<CheckoutAnswer>((resolve) => (finish = resolve)));
    const catalogue = createPlanCatalogue(billing, env);
    const first = catalogue.choosePlan("team");
    void catalogue.choosePlan("business");
    void catalogue.choosePlan("team");
    expect(billing.createCheckout).toHaveBeenCalledTimes(1);
    expect(catalogue.store.getState()).toMatchObject({ checkoutStarting: true, chosenPlanId: "team" });
    finish({ checkoutUrl: "http://pay", sessionId: "s", isFree: false });
    await first;
    expect(env.assign).toHaveBeenCalledExactlyOnceWith("http://pay");
  });

  it("a failed checkout keeps its text, or the fallback, and may be tried again", async () => {
    const { env } = environment();
    const billing = api(new Error(""));
    const catalogue = createPlanCatalogue(billing, env);
    await catalogue.choosePlan("team");
    expect(catalogue.store.getState()).toMatchObject({ checkoutStarting: false, checkoutError: "Failed to start checkout" });
    billing.createCheckout.mockRejectedValueOnce(new Error("This workspace is already on this plan"));
    await catalogue.choosePlan("team");
    expect(catalogue.store.getState().checkoutError).toBe("This workspace is already on this plan");
  });

  it("loads plans on creation and keeps load and portal failures with their fallbacks", async () => {
    const { env } = environment();
    const billing = api(new Error("unused"));
    billing.fetchPlans = vi.fn(async () => Promise.reject(new Error("")));
    billing.fetchPortalUrl = vi.fn(async () => Promise.reject(new Error("")));
    const catalogue = createPlanCatalogue(billing, env);
    await vi.waitFor(() => expect(catalogue.store.getState().plansLoading).toBe(false));
    expect(catalogue.store.getState().plansError).toBe("Failed to load plans");
    await catalogue.openPortal();
    expect(catalogue.store.getState().statusError).toBe("Failed to open customer portal");
    expect(env.assign).not.toHaveBeenCalled();
  });
});
