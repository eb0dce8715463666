// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ActivityView } from "./ActivityView";

class FakeObserver {
  static instances: FakeObserver[] = [];
  readonly targets: Element[] = [];
  constructor(
    readonly callback: IntersectionObserverCallback,
    readonly options: IntersectionObserverInit,
  ) {
    FakeObserver.instances.push(this);
  }
  observe(target: Element) {
    this.targets.push(target);
  }
  disconnect() {}
}

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  FakeObserver.instances = [];
});

const entries = [
  { id: "a1", kind: "mention", unread: true, actor_name: "Grace Hopper", channel_name: "general", preview_text: "<p>Hi &amp; bye</p>" },
  { id: "a2", kind: "channel_mention", unread: false, actor_email: "linus@demo.test", is_dm: true },
];

async function renderView(hasMore: boolean) {
  vi.stubGlobal("IntersectionObserver", FakeObserver);
  const fetchActivity = vi.fn().mockResolvedValue({ activity: entries, next_cursor: hasMore ? "c1" : null, has_more: hasMore });
  const markActivityRead = vi.fn().mockResolvedValue(undefined);
  const navigateToChannel = vi.fn();
  render(<ActivityView token="t" api={{ fetchActivity, markActivityRead }} navigateToChannel={navigateToChannel} />);
  await screen.findByText("Grace Hopper");
  return { fetchActivity, markActivityRead, navigateToChannel };
}

describe("ActivityView", () => {
  it("shows the entries, the unread count and the place labels, and opens a channel", async () => {
    const { navigateToChannel, markActivityRead } = await renderView(false);
    expect(screen.getByLabelText("1 unread")).toBeTruthy();
    expect(screen.getByText("mentioned you")).toBeTruthy();
    expect(screen.getByText("#general")).toBeTruthy();
    expect(screen.getByText("linus")).toBeTruthy();
    expect(screen.getByText("Direct message")).toBeTruthy();
    expect(screen.getAllByLabelText("Unread activity")).toHaveLength(1);
    expect(screen.getByText("You're caught up.")).toBeTruthy();
    expect(markActivityRead).toHaveBeenCalledWith({ token: "t", ids: ["a1"] });
    fireEvent.click(screen.getByText("Grace Hopper"));
    expect(navigateToChannel).toHaveBeenCalledWith("", undefined);
  });

  it("loads the next page 300 ms after the sentinel comes into range", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    const { fetchActivity } = await renderView(true);
    const observer = FakeObserver.instances.at(-1)!;
    expect(observer.options.rootMargin).toBe("320px");
    act(() => observer.callback([{ isIntersecting: true } as IntersectionObserverEntry], observer as unknown as IntersectionObserver));
    expect(fetchActivity).toHaveBeenCalledTimes(1);
    await act(async () => {
      await vi.advanceTimersByTimeAsync(300);
    });
    expect(fetchActivity).toHaveBeenCalledTimes(2);
    expect(fetchActivity).toHaveBeenLastCalledWith({ token: "t", limit: 30, before: "c1" });
  });

  it("an empty filter shows its hint and no sentinel, so no page is fetched", async () => {
    const { fetchActivity } = await renderView(true);
    fireEvent.click(screen.getByRole("button", { name: "Reactions" }));
    expect(screen.getByText("No activity yet")).toBeTruthy();
    expect(screen.getByText("Reactions to your messages will appear here.")).toBeTruthy();
    expect(screen.queryByTestId("activity-sentinel")).toBeNull();
    // The unread count covers every loaded entry, whatever the filter.
    expect(screen.getByLabelText("1 unread")).toBeTruthy();
    expect(fetchActivity).toHaveBeenCalledTimes(1);
  });
});
