// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { dayLabel, utcDay } from "./dayGroups";
import { useUtcDay } from "./useUtcDay";

function Label({ day }: { day: number }) {
  const today = useUtcDay();
  return <span>{dayLabel(day, today)}</span>;
}

describe("useUtcDay", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("rolls an idle list's Today over to Yesterday at UTC midnight, and on again a day later", () => {
    vi.setSystemTime(Date.parse("2025-06-10T23:58:00Z"));
    render(<Label day={utcDay(Date.parse("2025-06-10T08:00:00Z"))} />);
    expect(screen.getByText("Today")).toBeTruthy();
    act(() => vi.advanceTimersByTime(60_000));
    expect(screen.getByText("Today")).toBeTruthy();
    act(() => vi.advanceTimersByTime(61_000));
    expect(screen.getByText("Yesterday")).toBeTruthy();
    act(() => vi.advanceTimersByTime(86_400_000));
    expect(screen.getByText("June 10")).toBeTruthy();
  });
});
