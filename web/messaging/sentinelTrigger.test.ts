import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createSentinelTrigger } from "./sentinelTrigger";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("sentinel trigger", () => {
  it("loads once, 300 ms after the last of several sightings", () => {
    const load = vi.fn();
    const log = vi.fn();
    const trigger = createSentinelTrigger({ canLoad: () => true, load, log });
    trigger.sighted();
    vi.advanceTimersByTime(200);
    trigger.sighted();
    vi.advanceTimersByTime(299);
    expect(load).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(load).toHaveBeenCalledOnce();
    expect(log.mock.calls.map(([line]) => line)).toEqual([
      "[InfiniteScroll] Sentinel visible, debouncing load...",
      "[InfiniteScroll] Sentinel visible, debouncing load...",
      "[InfiniteScroll] Debounce complete, loading more...",
    ]);
  });

  it("ignores sightings while a load runs or nothing older remains, and can be cancelled", () => {
    const load = vi.fn();
    let allowed = false;
    const trigger = createSentinelTrigger({ canLoad: () => allowed, load, log: () => {} });
    trigger.sighted();
    vi.advanceTimersByTime(1000);
    allowed = true;
    trigger.sighted();
    trigger.cancel();
    vi.advanceTimersByTime(1000);
    expect(load).not.toHaveBeenCalled();
  });
});
