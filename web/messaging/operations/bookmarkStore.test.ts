import { describe, expect, it, vi } from "vitest";
import { BookmarkStore } from "./bookmarkStore";

function fakeService(initial: { bookmark_id: string; channel_id: string; message_id: string }[] = []) {
  const stored = [...initial];
  let next = 1;
  return {
    stored,
    fetchChannelBookmarks: vi.fn(async () => stored.map((entry) => entry.message_id)),
    fetchAllBookmarks: vi.fn(async () => stored.map((entry) => ({ ...entry }))),
    // The add lands a little later than the call, as over a network.
    addBookmark: vi.fn(async ({ channelId, messageId }: { channelId: string; messageId: string }) => {
      await new Promise((resolve) => setTimeout(resolve, 5));
      stored.push({ bookmark_id: `b${next++}`, channel_id: channelId, message_id: messageId });
    }),
    deleteBookmark: vi.fn(async ({ bookmarkId }: { bookmarkId: string }) => {
      const index = stored.findIndex((entry) => entry.bookmark_id === bookmarkId);
      if (index >= 0) stored.splice(index, 1);
    }),
  };
}

describe("bookmarks of the open channel", () => {
  it("removal finds the entry by channel and message and deletes its bookmark id", async () => {
    const api = fakeService([{ bookmark_id: "b9", channel_id: "c", message_id: "m" }]);
    const store = new BookmarkStore(api);
    await store.load("c", "t");
    expect(store.snapshot.ids.has("m")).toBe(true);
    await store.toggle("m", "t");
    expect(api.deleteBookmark).toHaveBeenCalledWith({ token: "t", bookmarkId: "b9" });
    expect(store.snapshot.ids.has("m")).toBe(false);
  });

  it("a removal whose entry is gone sends no delete and stays unmarked", async () => {
    const api = fakeService([{ bookmark_id: "b9", channel_id: "c", message_id: "m" }]);
    const store = new BookmarkStore(api);
    await store.load("c", "t");
    api.stored.length = 0;
    await store.toggle("m", "t");
    expect(api.deleteBookmark).not.toHaveBeenCalled();
    expect(store.snapshot.ids.has("m")).toBe(false);
    expect(store.snapshot.error).toBeNull();
  });

  it("a quick add then remove of one message runs in order and leaves no bookmark behind", async () => {
    const api = fakeService();
    const store = new BookmarkStore(api);
    await store.load("c", "t");
    const add = store.toggle("m", "t");
    expect(store.snapshot.ids.has("m")).toBe(true);
    const remove = store.toggle("m", "t");
    expect(store.snapshot.ids.has("m")).toBe(false);
    await Promise.all([add, remove]);
    expect(api.deleteBookmark).toHaveBeenCalledWith({ token: "t", bookmarkId: "b1" });
    expect(api.stored).toEqual([]);
  });

  it("a failed toggle restores the mark and keeps the error text", async () => {
    const api = fakeService();
    api.addBookmark.mockRejectedValueOnce(new Error("Failed to add bookmark"));
    const log = { error: vi.fn() };
    const store = new BookmarkStore(api, log);
    await store.load("c", "t");
    await store.toggle("m", "t");
    expect(store.snapshot.ids.has("m")).toBe(false);
    expect(store.snapshot.error).toBe("Failed to add bookmark");
    expect(log.error).toHaveBeenCalledWith("Failed to toggle bookmark:", expect.any(Error));
  });
});
