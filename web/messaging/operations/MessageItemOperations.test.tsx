// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { Profiler } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { ChannelStore } from "../channelStore";
import { MessageItem } from "../MessageItem";
import { plainMessage, type Message } from "../messageTypes";
import { MessageOperations, type OperationsApi } from "./messageOperations";
import { MessageOperationsContext } from "./MessageOperationsContext";

afterEach(cleanup);

function setup(messages: Message[]) {
  const byId = new Map(messages.map((message) => [message.id, message]));
  const channelStore = {
    snapshot: { channelId: "c1", messages: byId },
    updateMessage: vi.fn(),
  } as unknown as ChannelStore;
  const api = {
    fetchChannelPins: vi.fn(async () => []),
    fetchChannelBookmarks: vi.fn(async () => []),
    pinMessage: vi.fn(async () => {}),
    unpinMessage: vi.fn(async () => {}),
  } as unknown as OperationsApi;
  const operations = new MessageOperations({
    api,
    channelStore,
    cdnBaseUrl: "",
    getToken: () => "t",
    getUserId: () => "u1",
    log: { log: vi.fn(), error: vi.fn(), warn: vi.fn() },
  });
  const renders = new Map<string, number>();
  const count = (id: string) => renders.set(id, (renders.get(id) ?? 0) + 1);
  render(
    <MessageOperationsContext.Provider value={{ operations, currentUserId: "u1", members: new Map() }}>
      {messages.map((message) => (
        <Profiler key={message.id} id={message.id} onRender={() => count(message.id)}>
          <MessageItem message={message} call={null} showHeader currentUserId="u1" onRetry={vi.fn()} onOpenProfile={vi.fn()} />
        </Profiler>
      ))}
    </MessageOperationsContext.Provider>,
  );
  renders.clear();
  return { operations, api, renders };
}

const messages = ["m1", "m2", "m3", "m4", "m5"].map((id, index) =>
  plainMessage({ id, text: `<p>${id}</p>`, userId: index === 0 ? "u1" : "u2", timestamp: 1_000 + index }),
);

describe("message item operations", () => {
  it("moving the hover redraws the item left and the item entered, nothing else", () => {
    const { operations, renders } = setup(messages);
    act(() => operations.hover.enter("m2"));
    expect([...renders.keys()]).toEqual(["m2"]);
    renders.clear();
    act(() => operations.hover.enter("m4"));
    expect([...renders.keys()].sort()).toEqual(["m2", "m4"]);
    expect(screen.getAllByRole("toolbar", { name: "Message actions" })).toHaveLength(1);
  });

  it("shows the bar in order, edit only on own messages, and a pin only after its event", async () => {
    const { operations, api, renders } = setup(messages);
    act(() => operations.hover.enter("m1"));
    const bar = screen.getByRole("toolbar", { name: "Message actions" });
    expect([...bar.querySelectorAll("button")].map((button) => button.title)).toEqual([
      "React 👍",
      "React ✅",
      "Add reaction",
      "Start thread",
      "Edit message",
      "Delete message",
      "Pin message",
      "Bookmark message",
    ]);
    await act(async () => {
      await operations.pins.load("c1", "t");
    });
    fireEvent.click(screen.getByTitle("Pin message"));
    expect(api.pinMessage).toHaveBeenCalledWith({ channelId: "c1", messageId: "m1" });
    expect(screen.queryByTestId("pin-mark")).toBeNull();
    renders.clear();
    act(() => operations.pins.messagePinned("c1", { id: "p1", messageId: "m1", pinnedBy: "u1", pinnedAt: 1 }));
    expect(screen.getByTestId("pin-mark")).toBeTruthy();
    expect(screen.getByTitle("Unpin message")).toBeTruthy();
    expect([...renders.keys()]).toEqual(["m1"]);
    act(() => operations.hover.enter("m3"));
    expect(screen.queryByTitle("Edit message")).toBeNull();
  });
});
