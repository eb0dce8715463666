// @vitest-environment jsdom
import { cleanup, render } from "@testing-library/react";
import { StrictMode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStartupCheck } from "./startupCheck";
import { useStartupUpdateCheck } from "./useAppUpdate";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

function setup(desktop: boolean) {
  const check = vi.fn(() => Promise.resolve());
  const log = vi.fn();
  const onMount = createStartupCheck({
    isDesktopHost: () => desktop,
    check,
    setTimeout: (run, ms) => setTimeout(run, ms),
    log,
  });
  function Probe() {
    useStartupUpdateCheck(onMount);
    return null;
  }
  return { check, log, Probe };
}

describe("the check after start", () => {
  it("runs once, 3000 ms after the first mount, across StrictMode's double mount", () => {
    const { check, log, Probe } = setup(true);
    render(
      <StrictMode>
        <Probe />
      </StrictMode>,
    );
    expect(log).toHaveBeenCalledWith("[useAppUpdate] Already checked this session, skipping");
    vi.advanceTimersByTime(2999);
    expect(check).not.toHaveBeenCalled();
    vi.advanceTimersByTime(1);
    expect(check).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(60_000);
    expect(check).toHaveBeenCalledTimes(1);
  });

  it("never runs outside the desktop host", () => {
    const { check, Probe } = setup(false);
    render(<Probe />);
    vi.advanceTimersByTime(10_000);
    expect(check).not.toHaveBeenCalled();
  });
});
