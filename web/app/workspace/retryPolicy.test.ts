import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../../api/request";
import { WorkspaceLoadStatusError } from "../../api/workspaceApi";
import { isRetryableError, loadWithRetries, retryDelayMs } from "./retryPolicy";

describe("isRetryableError", () => {
  it.each<[string, unknown, boolean]>([
    ...[408, 429, 500, 502, 503, 504].map((status): [string, unknown, boolean] => [`status ${status}`, new CorvaneApiError("x", status, null), true]),
    ["status 400", new CorvaneApiError("x", 400, null), false],
    ["status 401", new CorvaneApiError("x", 401, null), false],
    ["status 404 from a plain loader", new WorkspaceLoadStatusError("x", 404), false],
    ["status 503 from a plain loader", new WorkspaceLoadStatusError("x", 503), true],
    ["network failure", new TypeError("Failed to fetch"), true],
    ["abort", new DOMException("aborted", "AbortError"), true],
    ["time-out", new DOMException("timed out", "TimeoutError"), true],
    ["a parse failure", new SyntaxError("Unexpected token"), false],
    ["anything else", new Error("boom"), false],
  ])("%s -> %s", (_name, error, retryable) => {
    expect(isRetryableError(error)).toBe(retryable);
  });
});

describe("retryDelayMs", () => {
  it("doubles from 500 ms up to 4000 ms with jitter below 250 ms", () => {
    expect([0, 1, 2, 3, 4].map((n) => retryDelayMs(n, () => 0))).toEqual([500, 1000, 2000, 4000, 4000]);
    expect(retryDelayMs(0, () => 0.9999)).toBe(749);
  });
});

describe("loadWithRetries", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  it("retries a 503 after about 500, 1000 and 2000 ms, then gives up with the error", async () => {
    const error = new CorvaneApiError("down", 503, null);
    const load = vi.fn(async () => Promise.reject(error));
    const outcome = loadWithRetries("channels", load, { isCurrent: () => true, random: () => 0 });
    const settled = outcome.catch((e: unknown) => e);
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(499);
    expect(load).toHaveBeenCalledTimes(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(load).toHaveBeenCalledTimes(2);
    await vi.advanceTimersByTimeAsync(1000);
    expect(load).toHaveBeenCalledTimes(3);
    await vi.advanceTimersByTimeAsync(2000);
    expect(load).toHaveBeenCalledTimes(4);
    expect(await settled).toBe(error);
    expect(console.warn).toHaveBeenCalledWith(
      "[MainApp] Failed to load channels; retrying.",
      expect.objectContaining({ attempt: 1, nextAttempt: 2, delayMs: 500, error }),
    );
  });

  it("does not retry a 400", async () => {
    const load = vi.fn(async () => Promise.reject(new CorvaneApiError("bad", 400, null)));
    await expect(loadWithRetries("channels", load, { isCurrent: () => true })).rejects.toMatchObject({ status: 400 });
    expect(load).toHaveBeenCalledTimes(1);
  });

  it("answers the value after a transient failure", async () => {
    const load = vi.fn().mockRejectedValueOnce(new TypeError("Failed to fetch")).mockResolvedValueOnce("ok");
    const outcome = loadWithRetries("x", load, { isCurrent: () => true, random: () => 0 });
    await vi.advanceTimersByTimeAsync(500);
    expect(await outcome).toEqual({ stale: false, value: "ok" });
  });

  it("gives up quietly when the load key changes during the wait or before the failure", async () => {
    let current = true;
    const load = vi.fn(async () => Promise.reject(new CorvaneApiError("down", 503, null)));
    const outcome = loadWithRetries("x", load, { isCurrent: () => current, random: () => 0 });
    await vi.advanceTimersByTimeAsync(100);
    current = false;
    await vi.advanceTimersByTimeAsync(400);
    expect(await outcome).toEqual({ stale: true });
    expect(load).toHaveBeenCalledTimes(1);

    const stale = await loadWithRetries("x", async () => Promise.reject(new CorvaneApiError("bad", 400, null)), { isCurrent: () => false });
    expect(stale).toEqual({ stale: true });
  });
});
