import { afterEach, describe, expect, it, vi } from "vitest";
import type { WireMessage } from "../api/chat/messages";
import { CorvaneApiError } from "../api/request";
import { createMessageStoreHandler } from "./realtimeEffects";
import { retryMessage, sendMessage, type SendDependencies } from "./sendFlow";
import { bootstrapAnswer, createTestStore, deferred, type Deferred } from "./testApi";
import { wire } from "./testMessages";

const NOW = 1_700_000_000_000;

async function setup() {
  const harness = createTestStore();
  harness.api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(1, { timestamp: NOW - 60_000 })]));
  await harness.store.bootstrap("c1", "tok", "me");
  const answers: Deferred<WireMessage>[] = [];
  let ids = 0;
  const deps = {
    api: {
      addMessage: vi.fn(() => {
        const answer = deferred<WireMessage>();
        answers.push(answer);
        return answer.promise;
      }),
    },
    getToken: () => "tok",
    alert: vi.fn<(text: string) => void>(),
    randomId: () => `id${(ids += 1)}`,
    now: () => NOW,
  } satisfies SendDependencies;
  const realtime = createMessageStoreHandler(harness.store);
  const echo = (message: WireMessage) => realtime.message("c1", message);
  return { ...harness, deps, answers, echo };
}

const confirmed = (id: number, text = "<p>hi</p>") => wire(id, { text, user_id: "me", timestamp: String(NOW + 300) });

afterEach(() => vi.restoreAllMocks());

describe("sending", () => {
  it("shows the message at once and lets the answer replace it; a later echo changes nothing", async () => {
    const { store, deps, answers, echo, order } = await setup();
    const cleared = vi.fn();
    const { accepted, done } = sendMessage(store, deps, { text: "  <p>hi</p> " }, cleared);
    expect(accepted).toBe(true);
    expect(cleared).toHaveBeenCalledOnce();
    expect(order()).toEqual(["1", "temp-id1"]);
    expect(store.snapshot.messages.get("temp-id1")).toMatchObject({ text: "<p>hi</p>", _optimistic: true, userId: "me" });
    expect(deps.api.addMessage).toHaveBeenCalledWith({ token: "tok", channelId: "c1", text: "<p>hi</p>" });
    answers[0]?.resolve(confirmed(2));
    await done;
    expect(order()).toEqual(["1", "2"]);
    const before = store.snapshot;
    echo(confirmed(2));
    expect(store.snapshot).toBe(before);
  });

  it("lets an echo that comes first replace the record; the answer then changes nothing", async () => {
    const { store, deps, answers, echo, order } = await setup();
    const { done } = sendMessage(store, deps, { text: "<p>hi</p>" });
    echo(confirmed(2));
    expect(order()).toEqual(["1", "2"]);
    const afterEcho = store.snapshot.messages;
    answers[0]?.resolve(confirmed(2));
    await done;
    expect(store.snapshot.messages).toBe(afterEcho);
  });

  it("matches two identical texts one echo each", async () => {
    const { store, deps, echo, order } = await setup();
    sendMessage(store, deps, { text: "<p>same</p>" });
    sendMessage(store, deps, { text: "<p>same</p>" });
    echo(confirmed(2, "<p>same</p>"));
    expect(order()).toEqual(["1", "temp-id2", "2"]);
    echo(confirmed(3, "<p>same</p>"));
    expect(order()).toEqual(["1", "2", "3"]);
  });

  it.each([
    ["another author", { user_id: "other" }],
    ["different text", { text: "<p>hi!</p>" }],
    ["a timestamp 5 s away", { timestamp: NOW + 5000 }],
  ])("does not take an echo by %s for the optimistic record", async (_name, fields) => {
    const { store, deps, echo, order } = await setup();
    sendMessage(store, deps, { text: "<p>hi</p>" });
    echo({ ...confirmed(2), ...fields });
    expect(order()).toEqual(["1", "temp-id1", "2"]);
  });

  it("marks a failed send and sends it again on retry", async () => {
    const { store, deps, answers } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { done } = sendMessage(store, deps, { text: "<p>hi</p>" });
    answers[0]?.reject(new CorvaneApiError("Rate limited", 429, null));
    await done;
    expect(store.snapshot.messages.get("temp-id1")).toMatchObject({ _failed: true, _optimistic: false, _error: "Rate limited" });
    const retry = retryMessage(store, deps, "temp-id1");
    expect(store.snapshot.messages.get("temp-id1")).toMatchObject({ _failed: false, _optimistic: true });
    expect(store.snapshot.messages.get("temp-id1")).not.toHaveProperty("_error");
    answers[1]?.reject(new Error(""));
    await retry;
    expect(store.snapshot.messages.get("temp-id1")).toMatchObject({ _failed: true, _error: "Failed to send message" });
    expect(console.error).toHaveBeenCalledWith("[handleRetryMessage] Retry failed:", expect.any(Error));
  });

  it.each([
    ["a send", []],
    ["an attachment send", ["f1"]],
  ])("ends the session when %s answers 401, without marking or alerting", async (_name, attachmentIds) => {
    const { store, deps, answers } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onSessionInvalid = vi.fn();
    const { done } = sendMessage(store, { ...deps, onSessionInvalid }, { text: "<p>hi</p>", attachmentIds });
    answers[0]?.reject(new CorvaneApiError("Invalid or expired token", 401, null));
    await done;
    expect(onSessionInvalid).toHaveBeenCalledOnce();
    expect(deps.alert).not.toHaveBeenCalled();
    expect([...store.snapshot.messages.values()].some((message) => message._failed)).toBe(false);
  });

  it("ends the session when a retry answers 401", async () => {
    const { store, deps, answers } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const onSessionInvalid = vi.fn();
    const sent = sendMessage(store, { ...deps, onSessionInvalid }, { text: "<p>hi</p>" });
    answers[0]?.reject(new Error("offline"));
    await sent.done;
    const retry = retryMessage(store, { ...deps, onSessionInvalid }, "temp-id1");
    answers[1]?.reject(new CorvaneApiError("Invalid or expired token", 401, null));
    await retry;
    expect(onSessionInvalid).toHaveBeenCalledOnce();
  });

  it("shows nothing for a message with attachments and alerts when it fails", async () => {
    const { store, deps, answers, order } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { done } = sendMessage(store, deps, { text: "<p></p>", attachmentIds: ["f1"] });
    expect(order()).toEqual(["1"]);
    expect(deps.api.addMessage).toHaveBeenCalledWith({ token: "tok", channelId: "c1", text: "<p></p>", attachmentIds: ["f1"] });
    answers[0]?.reject(new Error("Too large"));
    await done;
    expect(deps.alert).toHaveBeenCalledWith("Failed to send message: Too large");
    expect(order()).toEqual(["1"]);
  });

  it("adds an answered attachment message unless the echo already did", async () => {
    const { store, deps, answers, order, echo } = await setup();
    const first = sendMessage(store, deps, { text: "", attachmentIds: ["f1"] });
    answers[0]?.resolve(confirmed(2, ""));
    await first.done;
    expect(order()).toEqual(["1", "2"]);
    const second = sendMessage(store, deps, { text: "", attachmentIds: ["f2"] });
    echo(confirmed(3, ""));
    const afterEcho = store.snapshot.messages;
    answers[1]?.resolve(confirmed(3, ""));
    await second.done;
    expect(store.snapshot.messages).toBe(afterEcho);
  });

  it.each([
    ["blank text without attachments", "<p> &nbsp; </p>"],
    ["an empty editor", "<p></p>"],
  ])("ignores %s", async (_name, text) => {
    const { store, deps } = await setup();
    const cleared = vi.fn();
    expect(sendMessage(store, deps, { text }, cleared).accepted).toBe(false);
    expect(cleared).not.toHaveBeenCalled();
    expect(deps.api.addMessage).not.toHaveBeenCalled();
  });

  it("fails the message when no token is stored", async () => {
    const { store, deps } = await setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    const { done } = sendMessage(store, { ...deps, getToken: () => null }, { text: "<p>hi</p>" });
    await done;
    expect(store.snapshot.messages.get("temp-id1")?._error).toBe("No auth token found");
  });

  it("settles a send in the channel it was written in after the user moved on", async () => {
    const { store, deps, answers } = await setup();
    const { done } = sendMessage(store, deps, { text: "<p>hi</p>" });
    await store.bootstrap("c2", "tok", "me");
    answers[0]?.resolve(confirmed(2));
    await done;
    expect(store.snapshot.channelCache.get("c1")?.messageOrder).toEqual(["1", "2"]);
    expect(store.snapshot.messageOrder).toEqual([]);
  });
});
