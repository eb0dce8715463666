import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { NameChecker, type NameCheckState } from "./nameCheck";
import type { NamePreflight } from "./signupApi";

function answer(name: string, available: boolean): NamePreflight {
  return { slug: name.toLowerCase(), valid: true, available, message: available ? "free" : "taken", suggestions: [] };
}

describe("NameChecker", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("asks once, 350 ms after the last change", async () => {
    const request = vi.fn((name: string) => Promise.resolve(answer(name, true)));
    const states: NameCheckState[] = [];
    const checker = new NameChecker({ request, onChange: (s) => states.push(s) });
    checker.change("Ac");
    await vi.advanceTimersByTimeAsync(200);
    checker.change("Acme");
    await vi.advanceTimersByTimeAsync(349);
    expect(request).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(request).toHaveBeenCalledExactlyOnceWith("Acme");
    expect(states.at(-1)).toMatchObject({ slug: "acme", checked: true, available: true, message: "free" });
  });

  it("drops an answer that a newer request overtook", async () => {
    const pending: ((value: NamePreflight) => void)[] = [];
    const request = vi.fn(() => new Promise<NamePreflight>((resolve) => pending.push(resolve)));
    const states: NameCheckState[] = [];
    const checker = new NameChecker({ request, onChange: (s) => states.push(s) });
    const older = checker.checkNow("Old Name");
    const newer = checker.checkNow("New Name");
    pending[1]?.(answer("New Name", true));
    expect(await newer).toMatchObject({ available: true });
    pending[0]?.(answer("Old Name", false));
    expect(await older).toBeNull();
    expect(states.at(-1)).toMatchObject({ slug: "new name", available: true });
  });

  it("resets for an invalid name and reports a check that could not run as unknown", async () => {
    const states: NameCheckState[] = [];
    const checker = new NameChecker({ request: () => Promise.reject(new Error("offline")), onChange: (s) => states.push(s) });
    checker.change("x");
    expect(states.at(-1)).toMatchObject({ checked: false, checking: false, slug: "x" });
    await vi.advanceTimersByTimeAsync(1000);
    expect(await checker.checkNow("Acme")).toMatchObject({
      available: null,
      message: "We could not check workspace URL availability right now.",
    });
  });
});
