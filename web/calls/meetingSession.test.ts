import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Meeting, MeetingInitOptions } from "./meetingKit";
import { MeetingSession, type MeetingSessionHost } from "./meetingSession";

type Listener = (payload: { state?: string }) => void;

function fakeMeeting(roomJoined = false) {
  const listeners = new Map<string, Set<Listener>>();
  const meeting = {
    self: {
      roomJoined,
      on: (event: string, l: Listener) => void (listeners.get(event) ?? listeners.set(event, new Set()).get(event))!.add(l),
      off: (event: string, l: Listener) => void listeners.get(event)?.delete(l),
    },
    leave: vi.fn(async () => {
      emit("roomLeft", { state: "left" });
    }),
  };
  const emit = (event: string, payload: { state?: string } = {}) => [...(listeners.get(event) ?? [])].forEach((l) => l(payload));
  return { meeting: meeting as unknown as Meeting, emit, leave: meeting.leave, listenerCount: () => [...listeners.values()].reduce((n, s) => n + s.size, 0) };
}

function setup() {
  const inits: Array<{ options: MeetingInitOptions; resolve(m: Meeting): void; reject(e: unknown): void }> = [];
  const host: MeetingSessionHost & { joined: number; left: string[] } = {
    joined: 0,
    left: [],
    initMeeting: (options) => new Promise<Meeting>((resolve, reject) => inits.push({ options, resolve, reject })),
    defaults: (kind) => ({ audio: true, video: kind === "video" }),
    trace: () => ({ traceId: "t", action: "start", callId: "c", startedAt: 0 }),
    onRoomJoined() {
      host.joined += 1;
    },
    onRoomLeft(state) {
      host.left.push(state);
    },
  };
  const session = new MeetingSession(host, { monotonic: () => 100, wallNow: () => 0, random: () => 0 }, {
    setTimeout: (cb, ms) => setTimeout(cb, ms),
    clearTimeout: (h) => clearTimeout(h as ReturnType<typeof setTimeout>),
  });
  return { session, host, inits };
}

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

beforeEach(() => {
  vi.useFakeTimers();
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe("MeetingSession", () => {
  it("initialises once per token and kind, with video only for video calls, and reports the join once", async () => {
    const { session, host, inits } = setup();
    session.initialise("tok", "audio");
    session.initialise("tok", "audio");
    expect(inits).toHaveLength(1);
    expect(inits[0]?.options).toEqual({ authToken: "tok", defaults: { audio: true, video: false } });
    const m = fakeMeeting();
    inits[0]?.resolve(m.meeting);
    await flush();
    expect(session.view.getState().meeting).toBe(m.meeting);
    m.emit("roomJoined");
    m.emit("roomJoined");
    expect(host.joined).toBe(1);
  });

  it("reports an early 'left' only after a join, and the states that always count", async () => {
    const { session, host, inits } = setup();
    session.initialise("tok", "video");
    const m = fakeMeeting();
    inits[0]?.resolve(m.meeting);
    await flush();
    m.emit("roomLeft", { state: "left" });
    m.emit("roomLeft", { state: "disconnected" });
    expect(host.left).toEqual([]);
    m.emit("roomJoined");
    m.emit("roomLeft", { state: "left" });
    m.emit("roomLeft", { state: "kicked" });
    expect(host.left).toEqual(["left", "kicked"]);
  });

  it("leaves 500 ms after the meeting goes away, unreported, unless it is attached again first", async () => {
    const { session, host, inits } = setup();
    session.initialise("tok", "audio");
    const m = fakeMeeting(true);
    inits[0]?.resolve(m.meeting);
    await flush();
    expect(host.joined).toBe(1);
    // A remount: detached and at once attached again.
    session.detach();
    session.attach(m.meeting);
    await vi.advanceTimersByTimeAsync(600);
    expect(m.leave).not.toHaveBeenCalled();
    session.detach();
    await vi.advanceTimersByTimeAsync(499);
    expect(m.leave).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(m.leave).toHaveBeenCalledTimes(1);
    expect(host.left).toEqual([]);
    expect(m.listenerCount()).toBe(0);
  });

  it("shows an init error in red text and lets the same token try again", async () => {
    const { session, inits } = setup();
    session.initialise("tok", "audio");
    inits[0]?.reject(new Error("network down"));
    await flush();
    expect(session.view.getState().error).toBe("network down");
    session.initialise("tok", "audio");
    expect(inits).toHaveLength(2);
    inits[1]?.reject("odd");
    await flush();
    expect(session.view.getState().error).toBe("Failed to initialize call");
  });

  it("leaves a superseded initialisation's meeting instead of showing it, then initialises the current token", async () => {
    const { session, inits } = setup();
    session.initialise("first", "audio");
    session.initialise("second", "audio");
    expect(inits).toHaveLength(1);
    const first = fakeMeeting();
    inits[0]?.resolve(first.meeting);
    await flush();
    expect(first.leave).toHaveBeenCalledTimes(1);
    expect(session.view.getState().meeting).toBeNull();
    expect(inits[1]?.options.authToken).toBe("second");
    const second = fakeMeeting();
    inits[1]?.resolve(second.meeting);
    await flush();
    expect(session.view.getState().meeting).toBe(second.meeting);
  });
});
