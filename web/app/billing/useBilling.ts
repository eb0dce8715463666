import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { checkWorkspaceAccess, type AccessResult } from "../../api/session/accessCheck";
import { billingApi } from "./billingApi";
import { browserPageEnvironment } from "./checkout";
import { browserTimers, createPaymentPoller, type PaymentPoller } from "./paymentPoller";
import { createPlanCatalogue, type PlanCatalogue, type PlanCatalogueState } from "./planCatalogue";

/** This screen's own catalogue, created (and its plans requested) once. */
export function usePlanCatalogue(): [PlanCatalogue, PlanCatalogueState] {
  const [catalogue] = useState(() => createPlanCatalogue(billingApi, browserPageEnvironment()));
  return [catalogue, useStore(catalogue.store)];
}

/** The forced access check of the plan page; null while it runs. */
export function useForcedAccessCheck(): AccessResult | null {
  const [result, setResult] = useState<AccessResult | null>(null);
  useEffect(() => {
    let live = true;
    void checkWorkspaceAccess({ forceRefresh: true }).then((answer) => {
      if (live) setResult(answer);
    });
    return () => {
      live = false;
    };
  }, []);
  return result;
}

/** Polls while the page is open; closing it stops the attempts. */
export function usePaymentPoller(): PaymentPoller {
  const [poller] = useState(() => createPaymentPoller({ fetchStatus: billingApi.fetchBillingStatus, ...browserTimers }));
  useEffect(() => {
    poller.start();
    return () => poller.stop();
  }, [poller]);
  return poller;
}
