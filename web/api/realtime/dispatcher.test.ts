import { describe, expect, it } from "vitest";
import { dispatchServerMessage, type DispatchContext, type MessageStoreHandler } from "./dispatcher";
import { RealtimeListeners, type RealtimeEventName } from "./events";

const EVENT_NAMES: RealtimeEventName[] = [
  "unread", "channelDeleted", "channelMembershipAdded", "workspaceAccessRevoked", "message", "messageEdit",
  "messageDelete", "threadAdded", "threadEdited", "threadDeleted", "reactionToggled", "messagePinned",
  "messageUnpinned", "presenceBatch", "attachmentTranscodeUpdated", "callStarted", "callUpdated", "callJoined",
  "callLeft", "callDeclined", "callMissed", "callEnded", "callRingingStopped", "membershipChanged",
];

function setup() {
  const calls: unknown[][] = [];
  const logs: { level: string; message: string; fields?: { [key: string]: unknown } }[] = [];
  const listeners = new RealtimeListeners();
  for (const name of EVENT_NAMES) {
    listeners.add(name, (...args: unknown[]) => calls.push([`on:${name}`, ...args]));
  }
  const record =
    (name: string) =>
    (...args: unknown[]) =>
      calls.push([`store:${name}`, ...args]);
  const messageStore: MessageStoreHandler = {
    message: record("message"),
    messageEdited: record("messageEdited"),
    messageUpdated: record("messageUpdated"),
    messageDeleted: record("messageDeleted"),
    threadAdded: record("threadAdded"),
    reactionToggled: record("reactionToggled"),
    attachmentTranscodeUpdated: record("attachmentTranscodeUpdated"),
  };
  const context: DispatchContext = {
    listeners,
    subscribedChannels: new Set(["c1", "c2"]),
    messageStore,
    taskEvents: (event) => calls.push(["task", event]),
    notifications: (notification) => calls.push(["notification", notification]),
    log: (level, message, fields) => logs.push({ level, message, fields }),
  };
  return { calls, logs, listeners, context, dispatch: (value: unknown) => dispatchServerMessage(value, context) };
}

describe("dispatchServerMessage", () => {
  it.each([
    {
      event: { type: "message", channelId: "c1", message: { id: 41, text: "hi" } },
      calls: [
        ["store:message", "c1", { id: 41, text: "hi" }],
        ["on:message", "c1", { id: 41, text: "hi" }],
      ],
    },
    {
      event: { type: "message-edited", channelId: "c1", message: { id: 41, text: "edited" } },
      calls: [
        ["store:messageEdited", "c1", { id: "41", text: "edited" }],
        ["on:messageEdit", "c1", { id: "41", text: "edited" }],
      ],
    },
    {
      event: { type: "message-deleted", channelId: "c1", messageId: 41 },
      calls: [["store:messageDeleted", "c1", "41"], ["on:messageDelete", "c1", "41"]],
    },
    {
      event: { type: "thread-added", channelId: "c1", thread: { parent_message_id: "m", user_id: "u" } },
      calls: [
        ["store:threadAdded", "c1", { parent_message_id: "m", user_id: "u" }],
        ["on:threadAdded", "c1", { parent_message_id: "m", user_id: "u" }],
      ],
    },
    {
      event: { type: "reaction-toggled", channelId: "c1", messageId: 9, reactions: [{ emoji: "👍", count: "2" }] },
      calls: [
        ["store:reactionToggled", "c1", "9", [{ emoji: "👍", count: "2" }]],
        ["on:reactionToggled", "c1", "9", [{ emoji: "👍", count: "2" }]],
      ],
    },
    {
      event: { type: "attachment-transcode-updated", channelId: "c1", attachment: { id: "a" }, parentMessageIds: [3] },
      calls: [
        ["store:attachmentTranscodeUpdated", { channelId: "c1", attachment: { id: "a" }, messageIds: [], threadReplyIds: [], parentMessageIds: ["3"] }],
        ["on:attachmentTranscodeUpdated", "c1", { id: "a" }, [], [], ["3"]],
      ],
    },
    {
      event: { type: "message_updated", payload: { messageId: 41, blocks: "[]", pollData: { options: [] } } },
      calls: [["store:messageUpdated", { messageId: "41", blocks: [], pollData: { options: [] } }]],
    },
  ])("updates the message store before the subscribers of $event.type", ({ event, calls: expected }) => {
    const { calls, dispatch } = setup();
    dispatch(event);
    expect(calls).toEqual(expected);
  });

  it.each([
    { event: { type: "unread-count-update", channelId: "c1", unreadCount: 3, lastMessageSeq: 40 }, calls: [["on:unread", "c1", 3, 40]] },
    { event: { type: "mark-read-ack", channelId: "c1", unreadCount: 0, lastReadSeq: 40 }, calls: [["on:unread", "c1", 0, 40]] },
    {
      event: { type: "unread-count-batch", updates: [{ channelId: "c1", unreadCount: 1, lastMessageSeq: 5 }, { channelId: "c2", unreadCount: 2 }] },
      calls: [["on:unread", "c1", 1, 5], ["on:unread", "c2", 2, null]],
    },
    { event: { type: "channel-membership-added", channelId: "c9", orgId: "o1" }, calls: [["on:channelMembershipAdded", "c9", "o1"]] },
    {
      event: { type: "workspace-access-revoked", orgId: "o1", replacementToken: "t2" },
      calls: [["on:workspaceAccessRevoked", { orgId: "o1", replacementToken: "t2", replacementOrgId: null }]],
    },
    { event: { type: "workspace-membership-changed", orgId: "o1", role: "admin" }, calls: [["on:membershipChanged", "o1", "admin"]] },
    { event: { type: "workspace-membership-changed", orgId: "o1", role: "guest" }, calls: [] },
    { event: { type: "notification", title: "Ada", body: "hello" }, calls: [["notification", { title: "Ada", body: "hello", channelId: null }]] },
    {
      event: { type: "notification", title: "Ada", body: "hi", channelId: "c4", orgId: "o1", messageId: "m1" },
      calls: [["notification", { title: "Ada", body: "hi", channelId: "c4" }]],
    },
    { event: { type: "thread-edited", channelId: "c1", thread: { id: "t" } }, calls: [["on:threadEdited", "c1", { id: "t" }]] },
    { event: { type: "thread-deleted", channelId: "c1", threadId: 8 }, calls: [["on:threadDeleted", "c1", "8", null]] },
    {
      event: { type: "thread-deleted", channelId: "c1", threadId: 8, parentMessageId: "p1" },
      calls: [["on:threadDeleted", "c1", "8", "p1"]],
    },
    { event: { type: "message-pinned", channelId: "c1", pin: { id: "p" } }, calls: [["on:messagePinned", "c1", { id: "p" }]] },
    { event: { type: "message-unpinned", channelId: "c1", messageId: 4 }, calls: [["on:messageUnpinned", "c1", "4"]] },
    { event: { type: "call-started", channelId: "c1", call: { id: "k" } }, calls: [["on:callStarted", "c1", { id: "k" }]] },
    { event: { type: "call-missed", channelId: "c1", call: { id: "k" } }, calls: [["on:callMissed", "c1", { id: "k" }]] },
    {
      event: { type: "call-ringing-stopped", channelId: "c1", callId: "k", reason: "answered" },
      calls: [["on:callRingingStopped", "c1", "k", "answered"]],
    },
    { event: { type: "authenticated" }, calls: [] },
    { event: { type: "presence-batch", users: [] }, calls: [] },
    { event: { type: "joined" }, calls: [] },
  ])("routes $event.type", ({ event, calls: expected }) => {
    const { calls, dispatch } = setup();
    dispatch(event);
    expect(calls).toEqual(expected);
  });

  it("hands task events to the task store only", () => {
    const { calls, dispatch } = setup();
    const event = { type: "task-card-created", card: { id: "k" }, actorId: "u" };
    dispatch(event);
    expect(calls).toEqual([["task", event]]);
  });

  it("drops a deleted channel from the subscriptions before telling listeners", () => {
    const { context, listeners, dispatch } = setup();
    let subscribedWhenHeard: string[] = [];
    listeners.add("channelDeleted", () => {
      subscribedWhenHeard = [...context.subscribedChannels];
    });
    dispatch({ type: "channel-deleted", channelId: "c1" });
    expect(subscribedWhenHeard).toEqual(["c2"]);
  });

  it("logs a batch without updates as a processing failure and changes nothing", () => {
    const { calls, logs, dispatch } = setup();
    dispatch({ type: "unread-count-batch" });
    expect(calls).toEqual([]);
    expect(logs).toEqual([{ level: "error", message: "Failed to process message:", fields: { error: expect.any(Error) } }]);
  });

  it("warns about a message_updated without a message id and leaves the store alone", () => {
    const { calls, logs, dispatch } = setup();
    dispatch({ type: "message_updated", blocks: [] });
    expect(calls).toEqual([]);
    expect(logs.map((line) => [line.level, line.message])).toEqual([["warn", "Ignoring malformed message_updated event"]]);
  });

  it("logs service errors", () => {
    const { logs, dispatch } = setup();
    dispatch({ type: "error", error: "Not a member of this channel" });
    expect(logs).toEqual([{ level: "error", message: "Error:", fields: { error: "Not a member of this channel" } }]);
  });

  it("stops an event at a throwing subscriber, logs it, and keeps handling later messages", () => {
    const { calls, logs, listeners, dispatch } = setup();
    const failure = new Error("listener broke");
    listeners.add("messageDelete", () => {
      throw failure;
    });
    const after: string[] = [];
    listeners.add("messageDelete", (_channelId, messageId) => after.push(messageId));
    dispatch({ type: "message-deleted", channelId: "c1", messageId: "m1" });
    expect(after).toEqual([]);
    expect(logs).toEqual([{ level: "error", message: "Failed to process message:", fields: { error: failure } }]);
    calls.length = 0;
    dispatch({ type: "unread-count-update", channelId: "c1", unreadCount: 1, lastMessageSeq: 2 });
    expect(calls).toEqual([["on:unread", "c1", 1, 2]]);
  });

  it("runs listeners in the order they were added and stops a removed one", () => {
    const { listeners, dispatch } = setup();
    const order: string[] = [];
    listeners.add("channelDeleted", () => order.push("first"));
    const removeSecond = listeners.add("channelDeleted", () => order.push("second"));
    listeners.add("channelDeleted", () => order.push("third"));
    dispatch({ type: "channel-deleted", channelId: "c1" });
    removeSecond();
    dispatch({ type: "channel-deleted", channelId: "c2" });
    expect(order).toEqual(["first", "second", "third", "first", "third"]);
  });
});
