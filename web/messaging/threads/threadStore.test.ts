import { describe, expect, it, vi } from "vitest";
import { applyReplyAdded, confirmReply, type ThreadReply } from "./replyRules";
import { ThreadStore } from "./threadStore";

const reply = (id: string, extra: Partial<ThreadReply> = {}): ThreadReply => ({
  id,
  parentMessageId: "p",
  text: "hi",
  userId: "me",
  timestamp: 0,
  edited: false,
  deleted: false,
  attachments: [],
  reactions: [],
  author: null,
  ...extra,
});

describe("echo matching", () => {
  const optimistic = reply("temp-thread-1", { _optimistic: true, timestamp: 1_000, _attachmentIds: ["f1"] });
  it.each([
    ["same id replaces and clears flags", [reply("r1", { _optimistic: true })], reply("r1", { text: "new" }), ["r1"], "new"],
    ["an echo 25 s later replaces the optimistic reply", [optimistic], reply("r1", { timestamp: 26_000 }), ["r1"], "hi"],
    ["an echo exactly 30 s later still matches", [optimistic], reply("r1", { timestamp: 31_000 }), ["r1"], "hi"],
    ["an echo 31 s later is a second reply", [optimistic], reply("r1", { timestamp: 32_000 }), ["temp-thread-1", "r1"], "hi"],
    ["another user's reply is appended", [optimistic], reply("r1", { userId: "b", timestamp: 1_000 }), ["temp-thread-1", "r1"], "hi"],
  ])("%s", (_name, list, incoming, ids, text) => {
    const next = applyReplyAdded(list, incoming);
    expect(next.map((entry) => entry.id)).toEqual(ids);
    const replaced = next.find((entry) => entry.id === "r1");
    expect(replaced?.text).toBe(text);
    expect(replaced?._optimistic).toBeUndefined();
  });

  it("a matched echo keeps the local attachment ids", () => {
    expect(applyReplyAdded([optimistic], reply("r1", { timestamp: 1_000 }))[0]?._attachmentIds).toEqual(["f1"]);
  });

  it.each([
    ["answer before the echo", [optimistic], ["r1"]],
    ["answer after the echo", [reply("r1"), optimistic], ["r1"]],
  ])("confirmation: %s leaves one reply", (_name, list, ids) => {
    const next = confirmReply(list, "temp-thread-1", { id: "r1", timestamp: 2_000 });
    expect(next.map((entry) => entry.id)).toEqual(ids);
    expect(next[0]?._optimistic).toBeUndefined();
  });
});

function setup(now: { value: number }) {
  const api = {
    fetchThreads: vi.fn(async () => [{ id: "r1", parent_message_id: "p", text: "<p>a</p>", user_id: "u", timestamp: "5" }]),
    addThreadReply: vi.fn(async () => ({ id: "r2", timestamp: 9 })),
  };
  const log = { log: vi.fn(), error: vi.fn() };
  const store = new ThreadStore({
    api,
    cdnBaseUrl: "https://cdn.test",
    getToken: () => "t",
    getUserId: () => "me",
    now: () => now.value,
    randomId: () => "uuid",
    log,
  });
  return { api, log, store };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("thread panel store", () => {
  it("serves a thread opened again within 15 s from the cache and fetches after that", async () => {
    const now = { value: 100_000 };
    const { api, store, log } = setup(now);
    const selection = { channelId: "c", messageId: "p", messageText: "parent" };
    store.open(selection);
    expect(store.snapshot.loading).toBe(true);
    await flush();
    expect(store.snapshot.replies.map((entry) => entry.timestamp)).toEqual([5]);
    expect(log.log).toHaveBeenCalledWith("[useThreads] Loaded 1 threads");
    store.close();
    now.value += 15_000;
    store.open({ ...selection });
    expect(store.snapshot.loading).toBe(false);
    expect(store.snapshot.replies).toHaveLength(1);
    expect(api.fetchThreads).toHaveBeenCalledTimes(1);
    store.close();
    now.value += 1;
    store.open({ ...selection });
    expect(api.fetchThreads).toHaveBeenCalledTimes(2);
  });

  it("a failed reply is marked with its error and a retry sends it again", async () => {
    const now = { value: 1_000 };
    const { api, store } = setup(now);
    api.addThreadReply.mockRejectedValueOnce(new Error("offline"));
    store.open({ channelId: "c", messageId: "p", messageText: "parent" });
    await flush();
    await store.sendReply("  hello  ");
    const failed = store.snapshot.replies[1];
    expect(failed).toMatchObject({ id: "temp-thread-uuid", text: "hello", _failed: true, _error: "offline" });
    await store.retry("temp-thread-uuid");
    expect(api.addThreadReply).toHaveBeenLastCalledWith({ channelId: "c", parentMessageId: "p", text: "hello", attachmentIds: [] });
    expect(store.snapshot.replies.map((entry) => entry.id)).toEqual(["r1", "r2"]);
    expect(store.snapshot.replies[1]?._failed).toBeUndefined();
  });

  it("a reply that cannot be prepared is neither shown nor sent, and the member is told", async () => {
    const alert = vi.fn();
    const log = { log: vi.fn(), error: vi.fn() };
    const api = { fetchThreads: vi.fn().mockResolvedValue([]), addThreadReply: vi.fn() };
    const randomId = () => {
      throw new Error("no random source");
    };
    const store = new ThreadStore({ api, cdnBaseUrl: "", getToken: () => "t", getUserId: () => "me", randomId, log, alert });
    store.open({ channelId: "c", messageId: "p", messageText: "parent" });
    await flush();
    await store.sendReply("hello");
    expect(store.snapshot.replies).toEqual([]);
    expect(api.addThreadReply).not.toHaveBeenCalled();
    expect(log.error).toHaveBeenCalledWith("Failed to prepare thread reply:", expect.any(Error));
    expect(alert).toHaveBeenCalledWith("Failed to send reply: no random source");
  });
});
