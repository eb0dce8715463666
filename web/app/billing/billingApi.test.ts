// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { createCheckout, fetchBillingStatus, fetchPlans, fetchPortalUrl } from "./billingApi";

function serve(answer: () => Response) {
  const fetchMock = vi.fn(async (_input: RequestInfo | URL, _init?: RequestInit) => answer());
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
});

describe("billing requests", () => {
  it.each([
    ["checkout", () => createCheckout("team", "http://x/payment-verification")],
    ["status", () => fetchBillingStatus()],
    ["portal", () => fetchPortalUrl()],
  ])("%s fails at once without a stored token", async (_name, call) => {
    const fetchMock = serve(() => Response.json({}));
    await expect(call()).rejects.toThrow("Authentication required");
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it("the plan list needs no session; checkout sends the plan and return address with the token", async () => {
    const fetchMock = serve(() =>
      Response.json({ plans: [{ id: "team", name: "Team", price: 1200, currency: "USD", isFree: false, isPopular: true, memberLimit: 50, storageLimit: "100 GB", historyLimit: "Unlimited", features: [] }] }),
    );
    const plans = await fetchPlans();
    expect(plans[0]).toMatchObject({ id: "team", memberLimit: 50 });
    const init = fetchMock.mock.calls[0]?.[1];
    expect(new Headers(init?.headers).get("Authorization")).toBeNull();

    localStorage.setItem("token", "tok");
    serve(() => Response.json({ checkoutUrl: "http://pay/1", sessionId: "1", isFree: false }));
    const sent = vi.mocked(fetch);
    await expect(createCheckout("team", "http://x/payment-verification")).resolves.toEqual({
      checkoutUrl: "http://pay/1",
      sessionId: "1",
      isFree: false,
    });
    const [url, request] = sent.mock.calls[0] ?? [];
    expect(String(url)).toMatch(/\/billing\/checkout$/);
    expect(new Headers(request?.headers).get("Authorization")).toBe("Bearer tok");
    expect(JSON.parse(String(request?.body))).toEqual({ planId: "team", returnUrl: "http://x/payment-verification" });
  });

  it.each([
    ["plans", () => fetchPlans(), "Failed to fetch billing plans"],
    ["checkout", () => createCheckout("team", "r"), "Failed to create checkout session"],
    ["status", () => fetchBillingStatus(), "Failed to fetch billing status"],
    ["portal", () => fetchPortalUrl(), "Failed to get customer portal"],
  ])("%s: a failure without text reads the fallback, with text the service's own", async (_name, call, fallback) => {
    localStorage.setItem("token", "tok");
    serve(() => new Response("oops", { status: 500 }));
    await expect(call()).rejects.toThrow(fallback);
    serve(() => Response.json({ error: "Only owners and admins can choose a plan" }, { status: 403 }));
    await expect(call()).rejects.toThrow("Only owners and admins can choose a plan");
  });

  it("an answer of the wrong shape is refused", async () => {
    localStorage.setItem("token", "tok");
    serve(() => Response.json({ checkoutUrl: 7 }));
    await expect(createCheckout("team", "r")).rejects.toThrow("Failed to create checkout session");
    serve(() => Response.json({ plans: "none" }));
    await expect(fetchPlans()).rejects.toThrow("Failed to fetch billing plans");
  });
});
