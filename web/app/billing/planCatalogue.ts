import { createStore, type StoreApi } from "zustand/vanilla";
import { failureMessage } from "../../api/request";
import type { BillingApi, Plan } from "./billingApi";
import { runCheckout, type CheckoutOptions, type PageEnvironment } from "./checkout";

export interface PlanCatalogueState {
  plans: Plan[];
  plansLoading: boolean;
  plansError: string | null;
  status: string | null;
  statusLoading: boolean;
  statusError: string | null;
  checkoutStarting: boolean;
  checkoutError: string | null;
  /** The plan last chosen on this screen. */
  chosenPlanId: string | null;
}

export interface PlanCatalogue {
  store: StoreApi<PlanCatalogueState>;
  loadPlans(): Promise<void>;
  loadStatus(): Promise<void>;
  /** Marks the plan chosen and starts its checkout; ignored while one starts. */
  choosePlan(planId: string, options?: CheckoutOptions): Promise<void>;
  startCheckout(planId: string, options?: CheckoutOptions): Promise<void>;
  openPortal(): Promise<void>;
}

/** One catalogue per screen: each screen that shows plans creates its own. */
export function createPlanCatalogue(api: BillingApi, env: PageEnvironment): PlanCatalogue {
  const store = createStore<PlanCatalogueState>(() => ({
    plans: [],
    plansLoading: true,
    plansError: null,
    status: null,
    statusLoading: false,
    statusError: null,
    checkoutStarting: false,
    checkoutError: null,
    chosenPlanId: null,
  }));

  async function loadPlans(): Promise<void> {
    store.setState({ plansLoading: true, plansError: null });
    try {
      const plans = await api.fetchPlans();
      store.setState({ plans, plansLoading: false });
    } catch (error) {
      store.setState({ plansLoading: false, plansError: failureMessage(error, "Failed to load plans") });
    }
  }

  async function loadStatus(): Promise<void> {
    store.setState({ statusLoading: true, statusError: null });
    try {
      const status = await api.fetchBillingStatus();
      store.setState({ status, statusLoading: false });
    } catch (error) {
      store.setState({ statusLoading: false, statusError: failureMessage(error, "Failed to load billing status") });
    }
  }

  async function startCheckout(planId: string, options?: CheckoutOptions): Promise<void> {
    // A second click (or another plan) while one checkout starts would open
    // a second payment for the same workspace.
    if (store.getState().checkoutStarting) return;
    store.setState({ checkoutStarting: true, checkoutError: null });
    try {
      await runCheckout(api, planId, env, options);
    } catch (error) {
      store.setState({ checkoutStarting: false, checkoutError: failureMessage(error, "Failed to start checkout") });
    }
  }

  async function choosePlan(planId: string, options?: CheckoutOptions): Promise<void> {
    if (store.getState().checkoutStarting) return;
    store.setState({ chosenPlanId: planId });
    await startCheckout(planId, options);
  }

  async function openPortal(): Promise<void> {
    try {
      env.assign(await api.fetchPortalUrl());
    } catch (error) {
      store.setState({ statusError: failureMessage(error, "Failed to open customer portal") });
    }
  }

  void loadPlans();
  return { store, loadPlans, loadStatus, choosePlan, startCheckout, openPortal };
}
