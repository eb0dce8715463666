import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createPaymentPoller, type PollerDeps } from "./paymentPoller";

function setup(answers: Array<string | Error>) {
  const fetchStatus = vi.fn(async () => {
    const next = answers.length > 1 ? answers.shift() : answers[0];
    if (next instanceof Error) throw next;
    return next ?? "pending";
  });
  const deps: PollerDeps = {
    fetchStatus,
    setTimer: (run, ms) => setTimeout(run, ms),
    clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  };
  const poller = createPaymentPoller(deps);
  return { poller, fetchStatus };
}

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "error").mockImplementation(() => undefined);
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("payment verification polling", () => {
  it("counts unknown answers and failed requests alike, 2 s apart, until 30 bring the timeout", async () => {
    const { poller, fetchStatus } = setup([new Error("offline"), "pending"]);
    poller.start();
    await vi.advanceTimersByTimeAsync(0);
    expect(poller.store.getState()).toMatchObject({ phase: "verifying", attempts: 1 });
    expect(console.error).toHaveBeenCalledWith("Error checking billing status:", expect.any(Error));
    await vi.advanceTimersByTimeAsync(1999);
    expect(fetchStatus).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(fetchStatus).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(2000 * 40);
    expect(fetchStatus).toHaveBeenCalledTimes(30);
    expect(poller.store.getState()).toMatchObject({ phase: "timeout", attempts: 30 });
  });

  it("Check Again starts a new round of 30 from the first attempt", async () => {
    const { poller, fetchStatus } = setup(["none"]);
    poller.start();
    await vi.advanceTimersByTimeAsync(2000 * 30);
    expect(poller.store.getState().phase).toBe("timeout");
    poller.checkAgain();
    expect(poller.store.getState()).toMatchObject({ phase: "verifying", attempts: 0 });
    // The first attempt runs at once, the others 2 s apart: the 30th at 58 s.
    await vi.advanceTimersByTimeAsync(2000 * 28);
    expect(poller.store.getState()).toMatchObject({ phase: "verifying", attempts: 29 });
    await vi.advanceTimersByTimeAsync(2000);
    expect(poller.store.getState().phase).toBe("timeout");
    expect(fetchStatus).toHaveBeenCalledTimes(60);
  });

  it.each([
    ["active", "success"],
    ["trialing", "success"],
    ["payment_failed", "failed"],
    ["payment_cancelled", "cancelled"],
  ])("a %s answer after two unknown ones ends in %s", async (status, phase) => {
    const { poller, fetchStatus } = setup(["pending", "pending", status]);
    poller.start();
    await vi.advanceTimersByTimeAsync(4000);
    expect(poller.store.getState().phase).toBe(phase);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(fetchStatus).toHaveBeenCalledTimes(3);
  });

  it("stops at unmount, and an answer arriving later changes nothing", async () => {
    let answer: (status: string) => void = () => undefined;
    const fetchStatus = vi.fn(() => new Promise<string>((resolve) => (answer = resolve)));
    const poller = createPaymentPoller({
      fetchStatus,
      setTimer: (run, ms) => setTimeout(run, ms),
      clearTimer: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
    });
    poller.start();
    poller.stop();
    answer("active");
    await vi.advanceTimersByTimeAsync(60_000);
    expect(poller.store.getState().phase).toBe("verifying");
    expect(fetchStatus).toHaveBeenCalledTimes(1);
  });

  it("a stop between attempts cancels the next one", async () => {
    const { poller, fetchStatus } = setup(["pending"]);
    poller.start();
    await vi.advanceTimersByTimeAsync(0);
    poller.stop();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(fetchStatus).toHaveBeenCalledTimes(1);
  });
});
