// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProgressScreen } from "./ProgressScreen";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  cleanup();
  vi.useRealTimers();
});

describe("ProgressScreen", () => {
  it("advances one step every 1100 ms and stops at the last", () => {
    render(<ProgressScreen />);
    expect(screen.getByText("Getting Corvane ready")).toBeTruthy();
    expect(screen.getByText("1/3")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1099));
    expect(screen.getByText("1/3")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1));
    expect(screen.getByText("2/3")).toBeTruthy();
    act(() => vi.advanceTimersByTime(1100 * 5));
    expect(screen.getByText("3/3")).toBeTruthy();
    const current = document.querySelector("[aria-current='step']");
    expect(current?.textContent).toContain("Finalising things");
  });
});
