/**
 * What the update notice shows and when, apart from React: it follows the
 * update store and runs its own fade and hide timers.
 */
import { createStore, type StoreApi } from "zustand/vanilla";
import type { AppUpdateState } from "./appUpdateStore";

export type NoticePhase = "hidden" | "checking" | "upToDate" | "updateAvailable";

export interface NoticeState {
  phase: NoticePhase;
  /** Drawn in its resting place (false while fading in or out). */
  shown: boolean;
  dismissed: boolean;
  /** A check was seen running since the notice started following the store. */
  checkSeen: boolean;
}

export interface NoticeClock {
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  nextFrame(run: () => void): void;
}

export const NOTICE_FADE_MS = 300;
export const UP_TO_DATE_MS = 2500;

const browserClock: NoticeClock = {
  setTimeout: (run, ms) => globalThis.setTimeout(run, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  nextFrame: (run) => {
    if (typeof requestAnimationFrame === "function") requestAnimationFrame(() => run());
    else globalThis.setTimeout(run, 0);
  },
};

type Watched = Pick<AppUpdateState, "checking" | "updateAvailable"> & { dismissed: boolean };

export class UpdateNoticeController {
  readonly state: StoreApi<NoticeState> = createStore<NoticeState>(() => ({
    phase: "hidden",
    shown: false,
    dismissed: false,
    checkSeen: false,
  }));
  private hideTimer: unknown = null;
  // Each evaluation retires the callbacks of the one before it.
  private generation = 0;
  private last: Watched | null = null;

  constructor(
    private readonly updates: StoreApi<AppUpdateState>,
    private readonly clock: NoticeClock = browserClock,
  ) {}

  /** Follows the update store until the returned function is called. */
  connect(): () => void {
    this.onChange();
    return this.updates.subscribe(() => this.onChange());
  }

  dismiss(): void {
    this.state.setState({ dismissed: true });
    this.onChange();
  }

  private onChange(): void {
    const { checking, updateAvailable } = this.updates.getState();
    const startedCheck = checking && this.last?.checking !== true;
    if (startedCheck && this.state.getState().dismissed) this.state.setState({ dismissed: false });
    const now: Watched = { checking, updateAvailable, dismissed: this.state.getState().dismissed };
    const last = this.last;
    this.last = now;
    if (last && last.checking === now.checking && last.updateAvailable === now.updateAvailable && last.dismissed === now.dismissed) {
      return;
    }
    this.evaluate(now);
  }

  private evaluate({ checking, updateAvailable, dismissed }: Watched): void {
    if (this.hideTimer !== null) this.clock.clearTimeout(this.hideTimer);
    this.hideTimer = null;
    const generation = ++this.generation;
    const current = () => generation === this.generation;
    const { checkSeen } = this.state.getState();
    const { error } = this.updates.getState();

    if (dismissed) {
      this.fadeOut(current);
    } else if (checking) {
      this.state.setState({ phase: "checking", checkSeen: true });
      this.clock.nextFrame(() => {
        if (current()) this.state.setState({ shown: true });
      });
    } else if (checkSeen && !updateAvailable && error === null) {
      this.state.setState({ phase: "upToDate", shown: true });
      this.hideTimer = this.clock.setTimeout(() => {
        if (current()) this.fadeOut(current);
      }, UP_TO_DATE_MS);
    } else if (updateAvailable) {
      this.state.setState({ phase: "updateAvailable", shown: true });
    } else {
      this.fadeOut(current);
    }
  }

  private fadeOut(current: () => boolean): void {
    this.state.setState({ shown: false });
    if (this.state.getState().phase === "hidden") return;
    this.hideTimer = this.clock.setTimeout(() => {
      this.hideTimer = null;
      if (current()) this.state.setState({ phase: "hidden" });
    }, NOTICE_FADE_MS);
  }
}
