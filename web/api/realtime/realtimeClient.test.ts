import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createHarness } from "./testKit";

const TOKEN = "token-abc";

beforeEach(() => {
  vi.useFakeTimers();
});
afterEach(() => {
  vi.useRealTimers();
});

describe("connect", () => {
  it("opens one socket for repeated calls with the same token and authenticates on open", () => {
    const { client, sockets, latest } = createHarness();
    client.connect(TOKEN);
    client.connect(TOKEN);
    expect(sockets).toHaveLength(1);
    expect(latest().url).toBe("wss://chat.test/ws");
    latest().open();
    expect(latest().sent).toEqual([{ type: "auth", token: TOKEN, timezone: "Europe/Berlin" }]);
    client.connect(TOKEN);
    expect(sockets).toHaveLength(1);
  });

  it("replaces the socket when the token changes and ignores everything the old one reports", () => {
    const { client, sockets, latest } = createHarness();
    client.connect(TOKEN);
    const old = latest();
    client.connect("token-new");
    expect(sockets).toHaveLength(2);
    expect(old.closedWith).toEqual({ code: 1000, reason: "Reconnecting" });

    old.open();
    old.receive({ type: "authenticated" });
    old.serverClose(1006);
    expect(old.sent).toEqual([]);
    expect(client.getStatus()).toEqual({ state: "connecting" });
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(2);

    latest().authenticate();
    expect(latest().sentOfType("auth")).toEqual([{ type: "auth", token: "token-new", timezone: "Europe/Berlin" }]);
    expect(client.getStatus()).toEqual({ state: "authenticated" });
  });

  it("reports every state change to the observer and status subscribers", () => {
    const states: string[] = [];
    const { client, latest } = createHarness({ onStateChange: (state) => states.push(state) });
    const statuses: unknown[] = [];
    client.subscribeStatus(() => statuses.push(client.getStatus()));
    client.connect(TOKEN);
    latest().authenticate();
    latest().serverClose(1006);
    client.disconnect();
    expect(states).toEqual(["connecting", "authenticated", "reconnecting", "closed"]);
    expect(statuses).toEqual([
      { state: "connecting" },
      { state: "authenticated" },
      { state: "reconnecting", attempt: 1 },
      { state: "closed" },
    ]);
  });
});

describe("closes from the service", () => {
  it.each([
    { code: 4001, reason: "Session invalidated", sessionInvalid: 1 },
    { code: 1008, reason: "Session invalidated", sessionInvalid: 1 },
    { code: 4001, reason: "", sessionInvalid: 1 },
    { code: 4003, reason: "Workspace access revoked", sessionInvalid: 0 },
    { code: 1000, reason: "Workspace access revoked", sessionInvalid: 0 },
  ])("$code '$reason' closes for good", ({ code, reason, sessionInvalid }) => {
    const onSessionInvalid = vi.fn();
    const { client, sockets, latest } = createHarness();
    client.setSessionInvalidHandler(onSessionInvalid);
    client.connect(TOKEN);
    latest().authenticate();
    latest().serverClose(code, reason, true);
    vi.advanceTimersByTime(120_000);
    expect(sockets).toHaveLength(1);
    expect(client.getStatus()).toEqual({ state: "closed" });
    expect(onSessionInvalid).toHaveBeenCalledTimes(sessionInvalid);
  });

  it("backs off 1, 2, 4, 8, then 15 s with jitter, and starts over after authenticating", () => {
    const { client, sockets, logs, latest } = createHarness({ random: () => 0.5 });
    client.connect(TOKEN);
    latest().open();
    const waitsBeforeNewSocket = (expectedMs: number) => {
      const before = sockets.length;
      latest().serverClose(1006);
      vi.advanceTimersByTime(expectedMs - 1);
      expect(sockets).toHaveLength(before);
      vi.advanceTimersByTime(1);
      expect(sockets).toHaveLength(before + 1);
      latest().open();
    };
    for (const delay of [1250, 2250, 4250, 8250, 15250, 15250]) waitsBeforeNewSocket(delay);
    expect(client.getStatus()).toEqual({ state: "reconnecting", attempt: 6 });
    expect(logs.filter((line) => line.message === "[WS] Scheduling reconnect").map((line) => line.fields.attempt))
      .toEqual([1, 2, 3, 4, 5, 6]);

    latest().authenticate();
    waitsBeforeNewSocket(1250);
  });

  it("gives up on a socket that never authenticates and retries with back-off", () => {
    const { client, sockets, logs, latest } = createHarness();
    client.connect(TOKEN);
    latest().open();
    vi.advanceTimersByTime(7999);
    expect(logs.some((line) => line.message === "[WS] Authentication handshake timed out")).toBe(false);
    vi.advanceTimersByTime(1);
    expect(logs.filter((line) => line.level === "error").map((line) => line.message)).toEqual([
      "[WS] Authentication handshake timed out",
    ]);
    const stuck = latest();
    expect(stuck.closedWith?.code).toBe(1000);
    expect(client.getStatus()).toEqual({ state: "reconnecting", attempt: 1 });

    // Its late close event belongs to an abandoned socket and must not schedule a second retry.
    stuck.serverClose(1000, "", true);
    vi.advanceTimersByTime(1000);
    expect(sockets).toHaveLength(2);
    vi.advanceTimersByTime(30_000);
    expect(sockets).toHaveLength(2);
  });

  it("leaves an authenticated socket alone when the watchdog would have fired", () => {
    const { client, logs, latest } = createHarness();
    client.connect(TOKEN);
    latest().authenticate();
    vi.advanceTimersByTime(8000);
    expect(logs.some((line) => line.message.includes("timed out"))).toBe(false);
    expect(latest().closedWith).toBeNull();
  });
});

describe("network and forced reconnects", () => {
  it("waits while offline, reconnects at once when online, and limits network-driven reconnects", () => {
    const { client, sockets, logs, environment, latest } = createHarness();
    client.connect(TOKEN);
    latest().authenticate();
    environment.goOffline();
    expect(client.getStatus()).toEqual({ state: "offline" });
    latest().serverClose(1006);
    expect(client.getStatus()).toEqual({ state: "offline" });
    expect(logs.some((line) => line.message === "[WS] Deferring reconnect while browser is offline")).toBe(true);
    vi.advanceTimersByTime(120_000);
    expect(sockets).toHaveLength(1);

    environment.goOnline();
    expect(sockets).toHaveLength(2);
    expect(client.getStatus()).toEqual({ state: "connecting" });
    vi.advanceTimersByTime(749);
    environment.goOnline();
    expect(sockets).toHaveLength(2);
    vi.advanceTimersByTime(1);
    environment.goOnline();
    expect(sockets).toHaveLength(3);
    expect(sockets[1]?.closedWith).toEqual({ code: 1000, reason: "Reconnect: browser-online" });
  });

  it("never limits a manual reconnect and resets the back-off", () => {
    const { client, sockets, latest } = createHarness();
    client.connect(TOKEN);
    latest().open();
    latest().serverClose(1006);
    vi.advanceTimersByTime(1000);
    latest().serverClose(1006);
    expect(client.getStatus()).toEqual({ state: "reconnecting", attempt: 2 });
    client.forceReconnect();
    client.forceReconnect();
    expect(sockets).toHaveLength(4);
    expect(sockets[2]?.closedWith).toEqual({ code: 1000, reason: "Reconnect: manual" });
    expect(client.getStatus()).toEqual({ state: "connecting" });
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(4);
    latest().open();
    latest().serverClose(1006);
    expect(client.getStatus()).toEqual({ state: "reconnecting", attempt: 1 });
  });

  it("does nothing on online events without a connection to restore", () => {
    const { client, sockets, environment } = createHarness();
    environment.goOnline();
    client.connect(TOKEN);
    client.disconnect();
    environment.goOnline();
    expect(sockets).toHaveLength(1);
  });
});

describe("disconnect", () => {
  it("closes for good and forgets channels and queued receipts", () => {
    const { client, sockets, latest } = createHarness();
    client.connect(TOKEN);
    client.joinChannel("c1");
    client.markChannelAsRead("c1", 100);
    const socket = latest();
    client.disconnect();
    expect(socket.closedWith).toEqual({ code: 1000, reason: "Client disconnect" });
    expect(client.getStatus()).toEqual({ state: "closed" });
    socket.serverClose(1000, "Client disconnect", true);
    vi.advanceTimersByTime(60_000);
    expect(sockets).toHaveLength(1);

    client.connect(TOKEN);
    latest().authenticate();
    expect(latest().sent.map((message) => message.type)).toEqual(["auth", "presence-heartbeat"]);
  });
});

describe("channels and read receipts", () => {
  it("joins remembered channels after every authentication", () => {
    const { client, latest } = createHarness();
    client.connect(TOKEN);
    client.joinChannel("c1");
    expect(latest().sent).toEqual([]);
    latest().authenticate();
    client.joinChannel("c2");
    const join = (channelId: string) => ({ type: "join", channelId, token: TOKEN, timezone: "Europe/Berlin" });
    expect(latest().sentOfType("join")).toEqual([join("c1"), join("c2")]);

    latest().serverClose(1006);
    vi.advanceTimersByTime(1000);
    latest().authenticate();
    expect(latest().sentOfType("join")).toEqual([join("c1"), join("c2")]);

    latest().receive({ type: "channel-deleted", channelId: "c1" });
    latest().serverClose(1006);
    vi.advanceTimersByTime(1000);
    latest().authenticate();
    expect(latest().sentOfType("join")).toEqual([join("c2")]);
  });

  it("queues the newest receipt per channel while unauthenticated and sends it after authentication", () => {
    const { client, latest } = createHarness();
    vi.setSystemTime(5000);
    client.connect(TOKEN);
    client.markChannelAsRead("c1", { timestamp: 100, lastReadSeq: 12 });
    client.markChannelAsRead("c1", { timestamp: 200 });
    client.markChannelAsRead("c2", { timestamp: 100, lastReadSeq: 12 });
    client.markChannelAsRead("c2", { timestamp: 300, lastReadSeq: 12 });
    client.markChannelAsRead("c3", { lastReadSeq: 4 });
    client.markChannelAsRead("c4", 700);
    latest().authenticate();
    expect(latest().sentOfType("mark-read")).toEqual([
      { type: "mark-read", channelId: "c1", timestamp: 100, lastReadSeq: 12 },
      { type: "mark-read", channelId: "c2", timestamp: 300, lastReadSeq: 12 },
      { type: "mark-read", channelId: "c3", timestamp: 5000, lastReadSeq: 4 },
      { type: "mark-read", channelId: "c4", timestamp: 700 },
    ]);

    client.markChannelAsRead("c1", { timestamp: 900, lastReadSeq: 13 });
    expect(latest().sentOfType("mark-read")).toHaveLength(5);
  });

  it("keeps receipts across a dropped socket and sends each once", () => {
    const { client, latest } = createHarness();
    client.connect(TOKEN);
    latest().authenticate();
    latest().serverClose(1006);
    client.markChannelAsRead("c1", { timestamp: 100, lastReadSeq: 3 });
    vi.advanceTimersByTime(1000);
    latest().authenticate();
    expect(latest().sentOfType("mark-read")).toEqual([{ type: "mark-read", channelId: "c1", timestamp: 100, lastReadSeq: 3 }]);
    latest().receive({ type: "authenticated" });
    expect(latest().sentOfType("mark-read")).toHaveLength(1);
  });
});

describe("reconnect listeners", () => {
  it("run after every authentication, isolated from each other", () => {
    const { client, logs, latest } = createHarness();
    const heard: string[] = [];
    const failure = new Error("refresh failed");
    client.onReconnect(() => heard.push("first"));
    client.onReconnect(() => {
      throw failure;
    });
    const removeThird = client.onReconnect(() => heard.push("third"));
    client.connect(TOKEN);
    latest().authenticate();
    expect(heard).toEqual(["first", "third"]);
    expect(logs.find((line) => line.message === "[WS] Reconnect listener failed:")?.fields.error).toBe(failure);

    removeThird();
    latest().serverClose(1006);
    vi.advanceTimersByTime(1000);
    latest().authenticate();
    expect(heard).toEqual(["first", "third", "first"]);
  });
});

describe("presence", () => {
  it("sends a heartbeat on authentication, on the jittered timer, and on visibility changes", () => {
    const { client, environment, latest } = createHarness({ random: () => 0.5 });
    const heartbeats = () => latest().sentOfType("presence-heartbeat").map((message) => message.state);
    client.connect(TOKEN);
    environment.setVisibility("hidden");
    latest().authenticate();
    expect(heartbeats()).toEqual(["away"]);

    vi.advanceTimersByTime(29_999);
    expect(heartbeats()).toEqual(["away"]);
    vi.advanceTimersByTime(1);
    expect(heartbeats()).toEqual(["away", "away"]);

    environment.setVisibility("visible");
    environment.setVisibility("visible");
    expect(heartbeats()).toEqual(["away", "away", "online"]);
    vi.advanceTimersByTime(30_000);
    expect(heartbeats()).toEqual(["away", "away", "online", "online"]);

    const socket = latest();
    socket.serverClose(1006);
    environment.setVisibility("hidden");
    vi.advanceTimersByTime(900);
    expect(socket.sentOfType("presence-heartbeat")).toHaveLength(4);
  });
});

describe("incoming frames", () => {
  it("hands presence batches to listeners, logs malformed ones, and swallows listener failures", () => {
    const { client, logs, latest } = createHarness();
    const batches: unknown[] = [];
    client.onPresenceBatch((users) => batches.push(users));
    client.onPresenceBatch(() => {
      throw new Error("presence listener broke");
    });
    client.connect(TOKEN);
    latest().authenticate();
    latest().receive({ type: "presence-batch", users: "u1" });
    expect(batches).toEqual([]);
    expect(logs.map((line) => line.message)).toContain("[WS] Ignoring malformed presence-batch");

    latest().receive({ type: "presence-batch", users: [{ userId: "u1", presence: "online" }] });
    expect(batches).toEqual([[{ userId: "u1", presence: "online" }]]);
    expect(logs.filter((line) => line.level === "error")).toEqual([]);
  });

  it("warns about binary frames and logs undecodable text without disturbing the connection", () => {
    const { client, logs, latest } = createHarness();
    const deleted: string[] = [];
    client.onMessageDelete((_channelId, messageId) => deleted.push(messageId));
    client.connect(TOKEN);
    latest().authenticate();
    latest().receiveRaw(new ArrayBuffer(4));
    latest().receive("{not json");
    latest().receive({ type: "message-deleted", channelId: "c1", messageId: 9 });
    expect(logs.filter((line) => line.level !== "info").map((line) => line.message)).toEqual([
      "[WS] Ignoring non-text message",
      "[WS] Failed to process message:",
    ]);
    expect(deleted).toEqual(["9"]);
    expect(client.getStatus()).toEqual({ state: "authenticated" });
  });

  it("routes message and task events to their registered store hooks", () => {
    const { client, latest } = createHarness();
    const taskEvents: unknown[] = [];
    const stored: unknown[] = [];
    client.setTaskEventHandler((event) => taskEvents.push(event));
    client.setMessageStoreHandler({
      message: (channelId, message) => stored.push([channelId, message.id]),
      messageEdited: () => {},
      messageUpdated: () => {},
      messageDeleted: () => {},
      threadAdded: () => {},
      reactionToggled: () => {},
      attachmentTranscodeUpdated: () => {},
    });
    client.connect(TOKEN);
    latest().authenticate();
    latest().receive({ type: "task-list-deleted", listId: "l1", actorId: "u2" });
    latest().receive({ type: "message", channelId: "c1", message: { id: "m1" } });
    expect(taskEvents).toEqual([{ type: "task-list-deleted", listId: "l1", actorId: "u2" }]);
    expect(stored).toEqual([["c1", "m1"]]);
  });
});

describe("diagnostics", () => {
  it("prefixes every line, attaches the connection record, and never carries the token", () => {
    const { client, logs, latest } = createHarness();
    client.connect(TOKEN);
    client.joinChannel("c1");
    latest().authenticate();
    latest().serverClose(1006, "");
    expect(logs.length).toBeGreaterThan(3);
    for (const line of logs) expect(line.message.startsWith("[WS] ")).toBe(true);
    expect(logs.find((line) => line.message === "[WS] Socket closed")).toMatchObject({
      level: "error",
      fields: {
        url: "wss://chat.test/ws",
        authenticated: false,
        subscribedChannels: 1,
        pendingReadReceipts: 0,
        online: true,
        visibilityState: "visible",
        code: 1006,
        reason: "(empty)",
        wasClean: false,
      },
    });
    expect(JSON.stringify(logs)).not.toContain(TOKEN);
  });
});
