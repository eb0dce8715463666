import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { CallAdmission, CallEndpoints } from "../api/chat/calls";
import { CorvaneApiError } from "../api/request";
import { CallController } from "./callController";
import type { CallRecord } from "./callTypes";
import { fakeRealtime, joined, makeCall } from "./testCalls";

interface Pending<T> {
  resolve(value: T): void;
  reject(error: unknown): void;
}

/** Every request waits until the test answers it; calls are recorded in order. */
function fakeApi() {
  const sent: Array<{ op: string; args: { token: string; channelId?: string; callId?: string; kind?: string } }> = [];
  const waiting: Array<Pending<unknown> & { op: string; channelId?: string }> = [];
  const request =
    <T,>(op: string) =>
    (args: { token: string; channelId?: string; callId?: string; kind?: string }): Promise<T> => {
      sent.push({ op, args });
      return new Promise<T>((resolve, reject) => waiting.push({ op, channelId: args.channelId, resolve: resolve as (v: unknown) => void, reject }));
    };
  const api: CallEndpoints = {
    createCall: request<CallAdmission>("createCall"),
    getActiveChannelCall: request<CallRecord | null>("getActiveChannelCall"),
    getCall: request<CallRecord>("getCall"),
    joinCall: request<CallAdmission>("joinCall"),
    declineCall: request<void>("declineCall"),
    leaveCall: request<CallRecord | null>("leaveCall"),
    endCall: request<CallRecord | null>("endCall"),
  };
  const take = (op: string, channelId?: string) => {
    const index = waiting.findIndex((w) => w.op === op && (channelId === undefined || w.channelId === channelId));
    if (index < 0) throw new Error(`no ${op} waiting`);
    return waiting.splice(index, 1)[0] as Pending<unknown> & { op: string };
  };
  return { api, sent, waiting, take, ops: () => sent.map((s) => s.op) };
}

const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

let api: ReturnType<typeof fakeApi>;
let rt: ReturnType<typeof fakeRealtime>;
let controller: CallController;

beforeEach(() => {
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
  api = fakeApi();
  rt = fakeRealtime();
  let n = 0;
  controller = new CallController({
    api: api.api,
    realtime: rt.realtime,
    clock: { monotonic: () => 0, wallNow: () => 5000, random: () => ((n++ * 7) % 36) / 36 },
  });
  controller.setSession({ token: "t-ada", userId: "ada", orgId: "org" });
});

afterEach(() => {
  controller.dispose();
  vi.restoreAllMocks();
});

describe("start", () => {
  it("shows the optimistic call at once, and the service's call from an early event stays when the answer comes", async () => {
    const done = controller.startCall("c1", "audio");
    const optimistic = controller.activeCall();
    expect(optimistic?.id).toMatch(/^temp:start:5000:[0-9a-z]{8}$/);
    expect(controller.callFlow()).toMatchObject({ phase: "starting", kind: "audio" });
    expect(controller.isCallOpen()).toBe(true);

    const real = makeCall({ id: "real" });
    rt.listeners.emit("callStarted", "c1", real);
    expect(controller.activeCall()?.id).toBe("real");
    expect(controller.callFlow().phase).toBe("starting");

    api.take("createCall").resolve({ call: real, authToken: "media" });
    await done;
    expect([...controller.store.getState().calls.values()].map((c) => c.id)).toEqual(["real"]);
    expect(controller.callAuthToken()).toBe("media");
    expect(controller.callFlow()).toMatchObject({ phase: "connecting", callId: "real" });
    controller.markSdkJoined();
    expect(controller.callFlow().phase).toBe("live");
  });

  it("turns a refused create into a join of the channel's call that arrived meanwhile", async () => {
    const done = controller.startCall("c1", "video");
    const theirs = makeCall({ id: "theirs", createdBy: "grace", participants: [joined("grace")] });
    rt.listeners.emit("callStarted", "c1", theirs);
    api.take("createCall").reject(new CorvaneApiError("This conversation already has an active call", 409, null));
    await flush();
    expect(controller.callFlow()).toMatchObject({ phase: "joining", callId: "theirs" });
    api.take("joinCall").resolve({ call: { ...theirs, status: "live" }, authToken: "m2" });
    await done;
    expect(controller.callFlow()).toMatchObject({ phase: "connecting", callId: "theirs" });
  });

  it("a refused create with no other call fails, drops the optimistic call and closes the view", async () => {
    const done = controller.startCall("c1", "audio");
    api.take("createCall").reject(new CorvaneApiError("Nope", 403, null));
    await done;
    expect(controller.callFlow()).toMatchObject({ phase: "failed", error: "Nope" });
    expect(controller.activeCallForChannel("c1")).toBeNull();
    expect(controller.isCallOpen()).toBe(false);
    expect(console.error).toHaveBeenCalledWith("Failed to start call:", expect.any(CorvaneApiError));
  });

  it("Cancel while starting sends nothing, then ends the call the service created", async () => {
    const done = controller.startCall("c1", "audio");
    await controller.leaveCall();
    expect(api.ops()).toEqual(["createCall"]);
    expect(controller.isCallOpen()).toBe(false);
    expect(controller.activeCallForChannel("c1")).toBeNull();
    api.take("createCall").resolve({ call: makeCall({ id: "created" }), authToken: "m" });
    await done;
    expect(api.sent.at(-1)).toEqual({ op: "endCall", args: { token: "t-ada", callId: "created" } });
    expect(controller.activeCallForChannel("c1")).toBeNull();
  });

  it("joins the channel's real call instead, and only reopens the view of the call one is in", async () => {
    const theirs = makeCall({ id: "theirs", createdBy: "grace", participants: [joined("grace")] });
    rt.listeners.emit("callStarted", "c1", theirs);
    const done = controller.startCall("c1", "audio");
    expect(api.ops()).toEqual(["joinCall"]);
    api.take("joinCall").resolve({ call: { ...theirs, participants: [joined("grace"), joined("ada")] }, authToken: "m" });
    await done;
    controller.markSdkJoined();
    await controller.startCall("c2", "video");
    expect(api.ops()).toEqual(["joinCall"]);
    expect(controller.activeCall()?.id).toBe("theirs");
    expect(controller.isCallOpen()).toBe(true);
  });
});

describe("join", () => {
  it("Cancel while joining leaves at once and again when the join answers", async () => {
    const call = makeCall({ createdBy: "grace", participants: [joined("grace")] });
    const done = controller.joinCall(call);
    const leaving = controller.leaveCall();
    expect(api.ops()).toEqual(["joinCall", "leaveCall"]);
    api.take("leaveCall").resolve({ ...call });
    await leaving;
    api.take("joinCall").resolve({ call, authToken: "m" });
    await done;
    expect(api.ops()).toEqual(["joinCall", "leaveCall", "leaveCall"]);
    expect(api.sent[2]?.args.callId).toBe(call.id);
    expect(controller.isCallOpen()).toBe(false);
  });
});

describe("events and re-reads", () => {
  it("a re-read answered after an event is dropped, then every channel is re-read six at a time", async () => {
    controller.setChannels(["c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8"]);
    const reread = controller.refreshActiveCall("c1");
    rt.listeners.emit("callStarted", "c2", makeCall({ id: "x", channelId: "c2" }));
    api.take("getActiveChannelCall", "c1").resolve(makeCall({ id: "stale" }));
    await reread;
    expect(controller.activeCallForChannel("c1")).toBeNull();
    await flush();
    // The first batch is six; the next starts only when all six are done.
    expect(api.waiting.filter((w) => w.op === "getActiveChannelCall")).toHaveLength(6);
    for (let i = 0; i < 6; i++) api.take("getActiveChannelCall").resolve(null);
    await flush();
    expect(api.waiting.filter((w) => w.op === "getActiveChannelCall")).toHaveLength(2);
  });

  it("reconnects re-read every channel, ringing stopped by timeout drops the current call", async () => {
    const call = makeCall({ createdBy: "grace", participants: [joined("grace")] });
    const done = controller.joinCall(call);
    api.take("joinCall").resolve({ call, authToken: "m" });
    await done;
    rt.listeners.emit("callRingingStopped", "c1", call.id, "answered");
    expect(controller.isCallOpen()).toBe(true);
    rt.listeners.emit("callRingingStopped", "c1", call.id, "timeout");
    expect(controller.isCallOpen()).toBe(false);
    expect(controller.activeCallForChannel("c1")).toBeNull();
    controller.setChannels(["c1", "c2"]);
    rt.reconnect();
    expect(api.waiting.map((w) => w.channelId)).toEqual(["c1", "c2"]);
  });

  it("an event with a call that is over removes whatever the channel held", () => {
    rt.listeners.emit("callStarted", "c1", makeCall({ id: "a" }));
    rt.listeners.emit("callEnded", "c1", makeCall({ id: "b", status: "ended" }));
    expect(controller.activeCallForChannel("c1")).toBeNull();
  });
});

describe("session change", () => {
  it("leaves the real active call with the previous token, undoes the running operation and empties the state", async () => {
    const call = makeCall({ status: "live", createdBy: "grace", participants: [joined("grace"), joined("ada")] });
    const first = controller.joinCall(call);
    api.take("joinCall").resolve({ call, authToken: "m" });
    await first;
    controller.markSdkJoined();
    const other = makeCall({ id: "other", channelId: "c2", createdBy: "grace", participants: [joined("grace")] });
    const second = controller.joinCall(other);
    // A join is running; the organization changes.
    controller.setSession({ token: "t-orbit", userId: "ada", orgId: "orbit" });
    expect(api.sent.at(-1)).toEqual({ op: "leaveCall", args: { token: "t-ada", callId: "other" } });
    expect(controller.store.getState()).toMatchObject({ currentCallId: null, authToken: null, open: false, flow: { phase: "idle" } });
    expect(controller.store.getState().calls.size).toBe(0);
    api.take("joinCall").resolve({ call: other, authToken: "m2" });
    await second;
    // The undone join is left with the token it was made with.
    expect(api.sent.at(-1)).toEqual({ op: "leaveCall", args: { token: "t-ada", callId: "other" } });
    expect(api.ops().filter((op) => op === "leaveCall")).toHaveLength(2);
    expect(controller.activeCall()).toBeNull();
  });

  it("a new token under the same key changes nothing but the token", () => {
    rt.listeners.emit("callStarted", "c1", makeCall());
    controller.setSession({ token: "t-ada-2", userId: "ada", orgId: "org" });
    expect(controller.activeCallForChannel("c1")?.id).toBe("call-1");
  });
});
