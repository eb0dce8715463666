import { describe, expect, it, vi } from "vitest";
import { PinStore } from "./pinStore";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const wirePin = (id: string, messageId: string) => ({ id, message_id: messageId, pinned_by: "u", pinned_at: 5, message_text: "<p>x</p>", message_deleted: false, message_user_id: "u" });

describe("pins of the open channel", () => {
  it("drops an answer for a channel that is no longer open", async () => {
    const first = deferred<Record<string, unknown>[]>();
    const fetchChannelPins = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValueOnce([wirePin("p2", "m2")]);
    const store = new PinStore({ fetchChannelPins });
    const a = store.load("a", "t");
    await store.load("b", "t");
    first.resolve([wirePin("p1", "m1")]);
    await a;
    expect(store.snapshot.channelId).toBe("b");
    expect(store.snapshot.pins.map((pin) => pin.message_id)).toEqual(["m2"]);
  });

  it("empties the list and keeps the error when loading fails", async () => {
    const log = { error: vi.fn() };
    const store = new PinStore({ fetchChannelPins: vi.fn().mockResolvedValueOnce([wirePin("p1", "m1")]) }, log);
    await store.load("a", "t");
    const failing = new PinStore({ fetchChannelPins: vi.fn().mockRejectedValue(new Error("nope")) }, log);
    await failing.load("a", "t");
    expect(failing.snapshot).toMatchObject({ pins: [], loading: false, error: "nope" });
    expect(log.error).toHaveBeenCalledWith("[usePins] Error fetching pins:", expect.any(Error));
  });

  it("follows pin events: prepends, replaces a repeated pin, removes on unpin, ignores other channels", async () => {
    const store = new PinStore({ fetchChannelPins: vi.fn().mockResolvedValue([wirePin("p1", "m1")]) });
    await store.load("a", "t");
    store.messagePinned("a", { id: "p2", messageId: "m2", pinnedBy: "u2", pinnedAt: 9 });
    store.messagePinned("other", { id: "p3", messageId: "m3", pinnedBy: "u2", pinnedAt: 9 });
    expect(store.snapshot.pins.map((pin) => pin.message_id)).toEqual(["m2", "m1"]);
    expect(store.snapshot.pins[0]).toEqual({
      id: "p2",
      message_id: "m2",
      pinned_by: "u2",
      pinned_at: 9,
      message_text: null,
      message_deleted: null,
      message_user_id: null,
    });
    store.messagePinned("a", { id: "p4", messageId: "m1", pinnedBy: "u3", pinnedAt: 10 });
    expect(store.snapshot.pins.map((pin) => pin.id)).toEqual(["p4", "p2"]);
    store.messageUnpinned("a", "m2");
    expect(store.snapshot.pins.map((pin) => pin.id)).toEqual(["p4"]);
    expect(store.isPinned("m1")).toBe(true);
  });
});
