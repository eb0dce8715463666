import { createStore, type StoreApi } from "zustand/vanilla";
import { browserTimingClock, logTimingPhase, type CallTimingTrace, type TimingClock } from "./callTiming";
import type { CallKind, RoomLeftState } from "./callTypes";
import type { Meeting, MeetingInitOptions } from "./meetingKit";

export interface MeetingSessionHost {
  initMeeting(options: MeetingInitOptions): Promise<Meeting>;
  defaults(kind: CallKind): MeetingInitOptions["defaults"];
  trace(): CallTimingTrace | null;
  onRoomJoined(): void;
  onRoomLeft(state: RoomLeftState): void;
}

export interface MeetingSessionView {
  meeting: Meeting | null;
  error: string | null;
}

export interface SessionTimers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

const browserTimers: SessionTimers = {
  setTimeout: (callback, ms) => setTimeout(callback, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
};

const LEAVE_DELAY_MS = 500;
const REPORTED_STATES: ReadonlySet<string> = new Set(["ended", "kicked", "rejected"]);

/**
 * Drives the kit for one meeting view: initialises per token and kind, reports the room's
 * join once per initialisation and its leave states, and leaves the room 500 ms after the
 * meeting goes away unless the same meeting comes straight back (a remount).
 */
export class MeetingSession {
  readonly view: StoreApi<MeetingSessionView> = createStore<MeetingSessionView>(() => ({ meeting: null, error: null }));
  private key: string | null = null;
  private running: { key: string } | null = null;
  private wanted: { token: string; kind: CallKind } | null = null;
  private attached: Meeting | null = null;
  private detachListeners: (() => void) | null = null;
  private joined = false;
  private reported = false;
  private leaving = false;
  private initStartedAt: number | null = null;
  private pendingLeave: { meeting: Meeting; handle: unknown } | null = null;

  constructor(
    private readonly host: MeetingSessionHost,
    private readonly clock: TimingClock = browserTimingClock,
    private readonly timers: SessionTimers = browserTimers,
  ) {}

  /** Asks for the meeting of this token and kind; the same pair keeps the meeting there is. */
  initialise(token: string, kind: CallKind): void {
    const key = `${token}:${kind}`;
    if (key === this.key) return;
    this.key = key;
    this.wanted = { token, kind };
    this.leaving = false;
    this.reported = false;
    this.initStartedAt = this.clock.monotonic() ?? this.clock.wallNow();
    if (this.attached) this.detach();
    this.view.setState({ meeting: null, error: null });
    logTimingPhase(this.host.trace(), "sdk_init_start", this.clock);
    // The kit runs one initialisation at a time; the current key is initialised when the
    // running one is done.
    if (this.running) return;
    void this.run(key, token, kind);
  }

  private async run(key: string, token: string, kind: CallKind): Promise<void> {
    this.running = { key };
    let meeting: Meeting | null = null;
    let failure: unknown = null;
    try {
      meeting = await this.host.initMeeting({ authToken: token, defaults: this.host.defaults(kind) });
    } catch (error) {
      failure = error;
    }
    this.running = null;
    const superseded = this.key !== key;
    if (meeting && superseded) {
      // A meeting for a token that is no longer wanted must not be shown: leave it.
      this.leaveNow(meeting);
    } else if (meeting) {
      this.attach(meeting);
    } else if (!superseded) {
      this.key = null;
      const message = failure instanceof Error && failure.message ? failure.message : null;
      logTimingPhase(this.host.trace(), "sdk_init_error", this.clock, { message: message ?? "Unknown SDK init error" });
      this.view.setState({ error: message ?? "Failed to initialize call" });
    }
    if (superseded && this.key !== null && this.wanted && `${this.wanted.token}:${this.wanted.kind}` === this.key) {
      void this.run(this.key, this.wanted.token, this.wanted.kind);
    }
  }

  /** Attaches a meeting the kit gave (or the same one again after a remount). */
  attach(meeting: Meeting): void {
    if (this.pendingLeave && this.pendingLeave.meeting === meeting) {
      this.timers.clearTimeout(this.pendingLeave.handle);
      this.pendingLeave = null;
    }
    if (this.attached === meeting) return;
    if (this.attached) this.detach();
    this.leaving = false;
    this.attached = meeting;
    this.joined = !!meeting.self.roomJoined;
    const onJoined = () => {
      this.joined = true;
      this.reportJoin();
    };
    const onLeft = (payload: { state?: string }) => this.roomLeft(payload?.state);
    meeting.self.on("roomJoined", onJoined);
    meeting.self.on("roomLeft", onLeft);
    this.detachListeners = () => {
      meeting.self.off("roomJoined", onJoined);
      meeting.self.off("roomLeft", onLeft);
    };
    this.view.setState({ meeting });
    if (this.joined) this.reportJoin();
  }

  /** The meeting goes away from this view (replaced or unmounted): leave it shortly. */
  detach(): void {
    const meeting = this.attached;
    if (!meeting) return;
    this.detachListeners?.();
    this.detachListeners = null;
    this.attached = null;
    const handle = this.timers.setTimeout(() => {
      if (this.pendingLeave?.meeting !== meeting) return;
      this.pendingLeave = null;
      this.leaveNow(meeting);
    }, LEAVE_DELAY_MS);
    this.pendingLeave = { meeting, handle };
  }

  /** The meeting of this session, kept while the view lives (remounts re-attach it). */
  currentMeeting(): Meeting | null {
    return this.view.getState().meeting;
  }

  private leaveNow(meeting: Meeting): void {
    this.leaving = true;
    this.joined = false;
    meeting.leave().catch((error: unknown) => console.error("Failed to leave RealtimeKit room:", error));
  }

  private reportJoin(): void {
    if (this.reported) return;
    this.reported = true;
    const now = this.clock.monotonic() ?? this.clock.wallNow();
    logTimingPhase(this.host.trace(), "sdk_room_joined", this.clock, {
      sdkInitElapsedMs: this.initStartedAt === null ? null : Math.round(now - this.initStartedAt),
    });
    this.host.onRoomJoined();
  }

  private roomLeft(state: string | undefined): void {
    if (!this.leaving && state) {
      if (REPORTED_STATES.has(state) || (state === "left" && this.joined)) this.host.onRoomLeft(state as RoomLeftState);
    }
    this.joined = false;
  }
}
