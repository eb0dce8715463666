import { createStore, type StoreApi } from "zustand/vanilla";
import { classifyStatus } from "./billingFormat";

export type VerificationPhase = "verifying" | "success" | "failed" | "cancelled" | "timeout";

export interface VerificationState {
  phase: VerificationPhase;
  /** Unanswered attempts so far in this round. */
  attempts: number;
  /** A status request is running. */
  checking: boolean;
}

export const MAX_ATTEMPTS = 30;
export const ATTEMPT_INTERVAL_MS = 2000;

export interface PollerDeps {
  fetchStatus(): Promise<string>;
  setTimer(run: () => void, ms: number): unknown;
  clearTimer(handle: unknown): void;
}

export interface PaymentPoller {
  store: StoreApi<VerificationState>;
  /** Starts a round of attempts from the first. */
  start(): void;
  /** "Check Again": a new round, unless a request is still running. */
  checkAgain(): void;
  /** The page closed: no further attempts, and late answers are dropped. */
  stop(): void;
}

/** Asks for the billing status until it is decided, at most 30 times, 2 s apart. */
export function createPaymentPoller(deps: PollerDeps): PaymentPoller {
  const store = createStore<VerificationState>(() => ({ phase: "verifying", attempts: 0, checking: false }));
  let round = 0;
  let timer: unknown = null;

  const clear = () => {
    if (timer !== null) deps.clearTimer(timer);
    timer = null;
  };

  async function attempt(mine: number): Promise<void> {
    timer = null;
    store.setState({ checking: true });
    let status: string | null = null;
    try {
      status = await deps.fetchStatus();
    } catch (error) {
      // An unanswered attempt like any other; it never ends the wait early.
      console.error("Error checking billing status:", error);
    }
    if (mine !== round) return;
    const decided = status === null ? "unknown" : classifyStatus(status);
    if (decided === "paid") return store.setState({ phase: "success", checking: false });
    if (decided === "failed") return store.setState({ phase: "failed", checking: false });
    if (decided === "cancelled") return store.setState({ phase: "cancelled", checking: false });
    const attempts = store.getState().attempts + 1;
    if (attempts >= MAX_ATTEMPTS) return store.setState({ phase: "timeout", attempts, checking: false });
    store.setState({ attempts, checking: false });
    timer = deps.setTimer(() => void attempt(mine), ATTEMPT_INTERVAL_MS);
  }

  function start(): void {
    clear();
    round += 1;
    store.setState({ phase: "verifying", attempts: 0, checking: false });
    void attempt(round);
  }

  return {
    store,
    start,
    checkAgain() {
      if (store.getState().checking) return;
      start();
    },
    stop() {
      clear();
      round += 1;
    },
  };
}

export const browserTimers: Pick<PollerDeps, "setTimer" | "clearTimer"> = {
  setTimer: (run, ms) => window.setTimeout(run, ms),
  clearTimer: (handle) => window.clearTimeout(handle as number),
};
