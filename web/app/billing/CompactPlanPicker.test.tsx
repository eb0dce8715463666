// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { BillingApi, Plan } from "./billingApi";
import { CompactPlanPicker } from "./CompactPlanPicker";
import { createPlanCatalogue } from "./planCatalogue";

const plans: Plan[] = [
  { id: "hacker", name: "Hacker", description: "Try it", price: 0, currency: "USD", isFree: true, isPopular: false, memberLimit: 10, storageLimit: "5 GB", historyLimit: "90 days", features: [] },
  { id: "team", name: "Team", description: "Grow", price: 1200, originalPrice: 1500, currency: "USD", isFree: false, isPopular: true, memberLimit: 50, storageLimit: "100 GB", historyLimit: "Unlimited", features: [] },
];

function catalogue(loadError?: string) {
  const api: BillingApi = {
    fetchPlans: vi.fn(async () => (loadError === undefined ? plans : Promise.reject(new Error(loadError)))),
    createCheckout: vi.fn(),
    fetchBillingStatus: vi.fn(),
    fetchPortalUrl: vi.fn(),
  };
  return createPlanCatalogue(api, { origin: "http://app", assign: vi.fn(), storage: { setItem: vi.fn() } });
}

function renderPicker(props: Partial<Parameters<typeof CompactPlanPicker>[0]> & { catalogue: ReturnType<typeof catalogue> }) {
  const actions = { onFreePlan: vi.fn(), onPaidPlan: vi.fn(), onBack: vi.fn() };
  render(<CompactPlanPicker dialogBusy={false} dialogError={null} {...actions} {...props} />);
  return actions;
}

afterEach(cleanup);

describe("compact plan picker", () => {
  it("lists each plan with its limits line and sends free and paid choices to their actions", async () => {
    const actions = renderPicker({ catalogue: catalogue() });
    expect(screen.getByText("Loading plans...")).toBeTruthy();
    expect(await screen.findByText("50 members • 100 GB storage • Unlimited history")).toBeTruthy();
    expect(screen.getByText("Popular")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: /Hacker/ }));
    expect(actions.onFreePlan).toHaveBeenCalledWith("hacker");
    fireEvent.click(screen.getByRole("button", { name: /Team/ }));
    expect(actions.onPaidPlan).toHaveBeenCalledWith("team");
    expect(screen.getByRole("button", { name: /Team/ }).getAttribute("aria-pressed")).toBe("true");
  });

  it("ignores choices while the dialog is busy", async () => {
    const actions = renderPicker({ catalogue: catalogue(), dialogBusy: true });
    fireEvent.click(await screen.findByRole("button", { name: /Team/ }));
    expect(actions.onPaidPlan).not.toHaveBeenCalled();
    expect(screen.getByRole("button", { name: /Team/ }).getAttribute("aria-pressed")).toBe("false");
  });

  it("shows one error line: the dialog's before the plan-load error", async () => {
    const failing = catalogue("Plans are down");
    renderPicker({ catalogue: failing, dialogError: "Name taken" });
    expect((await screen.findByRole("alert")).textContent).toBe("Name taken");
    cleanup();
    renderPicker({ catalogue: failing });
    expect((await screen.findByRole("alert")).textContent).toBe("Plans are down");
  });
});
