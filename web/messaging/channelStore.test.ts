import { describe, expect, it } from "vitest";
import { CorvaneApiError } from "../api/request";
import { bootstrapAnswer, createTestStore, deferred } from "./testApi";
import { PREFETCH_FRESH_MS } from "./channelStore";
import { makeMessage, wire } from "./testMessages";
import type { ChannelBootstrap } from "../api/chat/messages";

const expired = () => new CorvaneApiError("Invalid or expired token", 401, null);

async function openChannel(messages = [wire(1), wire(2)], channelId = "c1") {
  const harness = createTestStore();
  harness.api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer(messages, { hasMore: true }));
  await harness.store.bootstrap(channelId, "tok", "me");
  return harness;
}

describe("bootstrap", () => {
  it("shows a loading empty channel, then the sorted snapshot, then catches up after latestSeq", async () => {
    const { store, api, order } = createTestStore();
    const answer = deferred<ChannelBootstrap>();
    api.fetchChannelBootstrap.mockReturnValueOnce(answer.promise);
    api.fetchChannelMessagesAfterSeq.mockResolvedValueOnce({ messages: [wire(11)] });
    const loading = store.bootstrap("c1", "tok", "me");
    expect(store.snapshot).toMatchObject({ channelId: "c1", loading: true, hasMoreMessages: true });
    answer.resolve(bootstrapAnswer([wire(3), wire(1)], { hasMore: true, latestSeq: 10 }));
    await loading;
    expect(order()).toEqual(["1", "3", "11"]);
    expect(store.snapshot).toMatchObject({ loading: false, hasMoreMessages: true, error: null });
    expect(api.fetchChannelMessagesAfterSeq).toHaveBeenCalledWith({ token: "tok", channelId: "c1", afterSeq: 10, limit: 100 });
  });

  it("re-opens a cached channel at once and only asks for what came after it", async () => {
    const { store, api, order } = await openChannel([wire(4), wire(5)]);
    await store.bootstrap("c2", "tok", "me");
    api.fetchChannelBootstrap.mockClear();
    api.fetchChannelMessagesAfterSeq.mockClear();
    const reopening = store.bootstrap("c1", "tok", "me");
    expect(order()).toEqual(["4", "5"]);
    expect(store.snapshot.loading).toBe(false);
    await reopening;
    expect(api.fetchChannelBootstrap).not.toHaveBeenCalled();
    expect(api.fetchChannelMessagesAfterSeq).toHaveBeenCalledWith(expect.objectContaining({ channelId: "c1", afterSeq: 5 }));
  });

  it("bootstraps a cached channel without sequence numbers again; a failure keeps the cache and shows no error", async () => {
    const { store, api, order } = await openChannel([wire("x", { timestamp: 1 })]);
    await store.bootstrap("c2", "tok", "me");
    api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("boom", 500, null));
    await store.bootstrap("c1", "tok", "me");
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(3);
    expect(order()).toEqual(["x"]);
    expect(store.snapshot).toMatchObject({ error: null, errorStatus: 500, loading: false });
  });

  it("shows a first-load failure with its text and status", async () => {
    const { store, api, log } = createTestStore();
    api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("Channel not found", 404, null));
    await store.bootstrap("c1", "tok", "me");
    expect(store.snapshot).toMatchObject({ error: "Channel not found", errorStatus: 404, loading: false });
    expect(log.error).toHaveBeenCalledWith("[ChannelStore] Bootstrap error:", expect.any(CorvaneApiError));
  });

  it("A → B → A applies only the latest bootstrap of A", async () => {
    const { store, api, order } = createTestStore();
    const firstA = deferred<ChannelBootstrap>();
    const b = deferred<ChannelBootstrap>();
    const secondA = deferred<ChannelBootstrap>();
    api.fetchChannelBootstrap
      .mockReturnValueOnce(firstA.promise)
      .mockReturnValueOnce(b.promise)
      .mockReturnValueOnce(secondA.promise);
    const loads = [store.bootstrap("A", "tok", "me"), store.bootstrap("B", "tok", "me"), store.bootstrap("A", "tok", "me")];
    secondA.resolve(bootstrapAnswer([wire("new", { timestamp: 2 })]));
    await loads[2];
    firstA.resolve(bootstrapAnswer([wire("stale", { timestamp: 1 })]));
    b.resolve(bootstrapAnswer([wire("b1", { timestamp: 1 })]));
    await Promise.all(loads);
    expect(store.snapshot.channelId).toBe("A");
    expect(order()).toEqual(["new"]);
    expect([...(store.snapshot.channelCache.get("A")?.messages.keys() ?? [])]).toEqual(["new"]);
    // B's answer was not superseded for B, so it fills B's cache without showing it.
    expect([...(store.snapshot.channelCache.get("B")?.messages.keys() ?? [])]).toEqual(["b1"]);
  });
});

describe("older pages and catch-up", () => {
  it("merges an older page, takes hasMore from it and reports whether it held messages", async () => {
    const { store, api, order } = await openChannel([wire(51), wire(52)]);
    api.fetchOlderChannelMessages.mockResolvedValueOnce({ messages: [wire(50), wire(49)], hasMore: false, oldestSeq: 49 });
    await expect(store.loadOlderMessages("c1", "tok", 51)).resolves.toBe(true);
    expect(api.fetchOlderChannelMessages).toHaveBeenCalledWith({ token: "tok", channelId: "c1", beforeSeq: 51, limit: 50 });
    expect(order()).toEqual(["49", "50", "51", "52"]);
    expect(store.snapshot).toMatchObject({ hasMoreMessages: false, loadingOlder: false });
    await expect(store.loadOlderMessages("c1", "tok", 49)).resolves.toBe(false);
    expect(api.fetchOlderChannelMessages).toHaveBeenCalledTimes(1);
  });

  it("refuses a second older load while one runs, and keeps hasMore after a failure", async () => {
    const { store, api, log } = await openChannel();
    const page = deferred<never>();
    api.fetchOlderChannelMessages.mockReturnValueOnce(page.promise);
    const first = store.loadOlderMessages("c1", "tok", 1);
    await expect(store.loadOlderMessages("c1", "tok", 1)).resolves.toBe(false);
    page.reject(new Error("offline"));
    await expect(first).resolves.toBe(false);
    expect(store.snapshot).toMatchObject({ loadingOlder: false, hasMoreMessages: true });
    expect(log.error).toHaveBeenCalledWith("[ChannelStore] Load older messages error:", expect.any(Error));
  });

  it.each([
    ["nothing new", [], 0],
    ["a page of later messages", [wire(8), wire(12)], 12],
  ])("catch-up with %s", async (_name, messages, result) => {
    const { store, api } = await openChannel();
    api.fetchChannelMessagesAfterSeq.mockResolvedValueOnce({ messages });
    await expect(store.catchUpMessages("c1", "tok", 7)).resolves.toBe(result);
  });

  it("catch-up answers 0 without asking when there is no user or nothing to follow, and on failure", async () => {
    const { store, api, log } = createTestStore();
    await expect(store.catchUpMessages("c1", "tok", 5)).resolves.toBe(0);
    const opened = await openChannel();
    await expect(opened.store.catchUpMessages("c1", "tok", 0)).resolves.toBe(0);
    expect(api.fetchChannelMessagesAfterSeq).not.toHaveBeenCalled();
    opened.api.fetchChannelMessagesAfterSeq.mockRejectedValueOnce(new Error("down"));
    await expect(opened.store.catchUpMessages("c1", "tok", 2)).resolves.toBe(0);
    expect(opened.log.warn).toHaveBeenCalledWith("[ChannelStore] Catch-up messages error:", expect.any(Error));
    expect(log.warn).not.toHaveBeenCalled();
  });

  it.each([
    ["bootstrap", (h: ReturnType<typeof createTestStore>) => {
      h.api.fetchChannelBootstrap.mockRejectedValueOnce(expired());
      return h.store.bootstrap("c9", "tok", "me");
    }],
    ["older page", (h: ReturnType<typeof createTestStore>) => {
      h.api.fetchOlderChannelMessages.mockRejectedValueOnce(expired());
      return h.store.loadOlderMessages("c1", "tok", 1);
    }],
    ["catch-up", (h: ReturnType<typeof createTestStore>) => {
      h.api.fetchChannelMessagesAfterSeq.mockRejectedValueOnce(expired());
      return h.store.catchUpMessages("c1", "tok", 2);
    }],
  ])("a 401 on the %s ends the session instead of showing an error", async (_name, load) => {
    const harness = await openChannel();
    await load(harness);
    expect(harness.onSessionInvalid).toHaveBeenCalledOnce();
    expect(harness.store.snapshot.error).toBeNull();
  });

  it("puts results for a channel that was left into its cache only", async () => {
    const { store, api } = await openChannel([wire(1)]);
    const page = deferred<{ messages: ReturnType<typeof wire>[] }>();
    api.fetchChannelMessagesAfterSeq.mockReturnValueOnce(page.promise);
    const catchUp = store.catchUpMessages("c1", "tok", 1);
    await store.bootstrap("c2", "tok", "me");
    page.resolve({ messages: [wire(2)] });
    await expect(catchUp).resolves.toBe(2);
    expect(store.snapshot.messageOrder).toEqual([]);
    expect(store.snapshot.channelCache.get("c1")?.messageOrder).toEqual(["1", "2"]);
  });
});

describe("message operations", () => {
  it("keep the open channel's cache entry in step and do nothing without an open channel", async () => {
    const { store } = await openChannel([wire(1)]);
    store.addMessage(makeMessage({ id: "0", messageSeq: 0.5 }));
    store.updateMessage("1", { text: "<p>edited</p>", edited: true });
    store.deleteMessage("0");
    const entry = store.snapshot.channelCache.get("c1");
    expect(entry?.messageOrder).toEqual(["1"]);
    expect(entry?.messages.get("1")?.text).toBe("<p>edited</p>");
    store.clear();
    store.addMessage(makeMessage({ id: "9" }));
    expect(store.snapshot.messages.size).toBe(0);
    expect(store.snapshot.channelCache.get("c1")?.messageOrder).toEqual(["1"]);
  });

  it("re-sorts an updated timestamp and warns about unknown ids", async () => {
    const { store, order, log } = await openChannel([wire("a", { timestamp: 1 }), wire("b", { timestamp: 2 })]);
    store.updateMessage("a", { timestamp: 3 });
    expect(order()).toEqual(["b", "a"]);
    store.updateMessage("missing-id", { text: "x" });
    store.setReactions("missing-id", []);
    store.incrementThreadCount("missing-id", "u");
    store.markMessageAsFailed("missing-id-long-one", "x");
    expect(log.warn.mock.calls).toEqual([
      ["[ChannelStore] Cannot update non-existent message:", "missing-"],
      ["[ChannelStore] Cannot set reactions for non-existent message:", "missing-"],
      ["[ChannelStore] Cannot increment thread count for non-existent message:", "missing-"],
      ["[ChannelStore] Cannot mark non-existent message as failed:", "missing-id-long"],
    ]);
  });

  it("keeps shown reactions in place and puts a new emoji last", async () => {
    const { store } = await openChannel([wire(1)]);
    const reaction = (emoji: string, userIds: string[]) => ({ emoji, count: userIds.length, userIds, hasCurrentUser: false });
    store.setReactions("1", [reaction("👍", ["x"]), reaction("🎉", ["y"])]);
    store.setReactions("1", [reaction("🚀", ["me"]), reaction("🎉", ["y"]), reaction("👍", ["x", "me"])]);
    const reactions = store.snapshot.messages.get("1")?.reactions ?? [];
    expect(reactions.map((entry) => [entry.emoji, entry.hasCurrentUser])).toEqual([
      ["👍", true],
      ["🎉", false],
      ["🚀", true],
    ]);
  });

  it("counts thread replies and lists each replier once", async () => {
    const { store } = await openChannel([wire(1)]);
    store.incrementThreadCount("1", "x");
    store.incrementThreadCount("1", "x");
    expect(store.snapshot.messages.get("1")).toMatchObject({ threadCount: 2, threadParticipantIds: ["x"] });
  });

  it("resetAll forgets every channel and the signed-in user; clear keeps them", async () => {
    const { store } = await openChannel();
    store.clear();
    expect(store.snapshot).toMatchObject({ channelId: null, currentUserId: "me", requestCounter: 1 });
    expect(store.snapshot.channelCache.size).toBe(1);
    store.resetAll();
    expect(store.snapshot).toMatchObject({ currentUserId: null, requestCounter: 0 });
    expect(store.snapshot.channelCache.size).toBe(0);
  });
});

describe("prefetch", () => {
  it("lets the opening that follows take the answer asked for at the click", async () => {
    const { store, api, order } = createTestStore();
    api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(2), wire(1)]));
    store.prefetch("c1", "tok");
    await store.bootstrap("c1", "tok", "me");
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(1);
    expect(order()).toEqual(["1", "2"]);
  });

  it.each([
    { case: "another channel", channel: "c2", token: "tok", after: 0 },
    { case: "another session's token", channel: "c1", token: "other", after: 0 },
    { case: "an answer gone stale", channel: "c1", token: "tok", after: PREFETCH_FRESH_MS + 1 },
  ])("asks again for $case", async ({ channel, token, after }) => {
    let clock = 1_000;
    const { store, api, order } = createTestStore({ now: () => clock });
    api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(9)]));
    api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(1)]));
    store.prefetch(channel, token);
    clock += after;
    await store.bootstrap("c1", "tok", "me");
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(2);
    expect(api.fetchChannelBootstrap).toHaveBeenLastCalledWith({ token: "tok", channelId: "c1" });
    expect(order()).toEqual(["1"]);
  });

  it("asks nothing for a cached channel, and a refused prefetch is the opening's error", async () => {
    const { store, api } = await openChannel([wire(1)]);
    await store.bootstrap("c2", "tok", "me");
    api.fetchChannelBootstrap.mockClear();
    store.prefetch("c1", "tok");
    expect(api.fetchChannelBootstrap).not.toHaveBeenCalled();

    api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("Channel not found", 404, null));
    store.prefetch("c3", "tok");
    await store.bootstrap("c3", "tok", "me");
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(1);
    expect(store.snapshot).toMatchObject({ channelId: "c3", error: "Channel not found", errorStatus: 404 });
  });
});
