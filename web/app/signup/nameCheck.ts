import type { NamePreflight } from "./signupApi";
import { orgNameError, workspaceSlug } from "./signupRules";

// The workspace name check: 350 ms after the last change the service is
// asked; each request takes a number and only the latest answer is applied.

export interface NameCheckState {
  slug: string;
  checked: boolean;
  checking: boolean;
  /** null while unknown (unchecked, or the check could not run). */
  available: boolean | null;
  message: string | null;
  suggestions: { name: string; slug: string }[];
}

export interface NameCheckDeps {
  request(name: string): Promise<NamePreflight>;
  onChange(state: NameCheckState): void;
  setTimer?(run: () => void, ms: number): unknown;
  clearTimer?(timer: unknown): void;
}

export const NAME_CHECK_DELAY_MS = 350;

export function uncheckedName(name: string): NameCheckState {
  return { slug: workspaceSlug(name), checked: false, checking: false, available: null, message: null, suggestions: [] };
}

export class NameChecker {
  private latest = 0;
  private timer: unknown = null;
  private state: NameCheckState = uncheckedName("");
  private readonly setTimer: (run: () => void, ms: number) => unknown;
  private readonly clearTimer: (timer: unknown) => void;

  constructor(private readonly deps: NameCheckDeps) {
    this.setTimer = deps.setTimer ?? ((run, ms) => setTimeout(run, ms));
    this.clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer as ReturnType<typeof setTimeout>));
  }

  /** A change of the name: an invalid name resets, a valid one is checked after the pause. */
  change(name: string): void {
    this.cancelTimer();
    this.latest += 1;
    if (orgNameError(name) !== null) {
      this.set(uncheckedName(name));
      return;
    }
    this.set({ ...uncheckedName(name), checking: true });
    this.timer = this.setTimer(() => {
      this.timer = null;
      void this.checkNow(name);
    }, NAME_CHECK_DELAY_MS);
  }

  /** Checks at once; answers the state it applied, or null when a newer request overtook it. */
  async checkNow(name: string): Promise<NameCheckState | null> {
    this.cancelTimer();
    const number = ++this.latest;
    this.set({ ...this.state, checking: true });
    let next: NameCheckState;
    try {
      const answer = await this.deps.request(name);
      next = {
        slug: answer.slug || workspaceSlug(name),
        checked: true,
        checking: false,
        available: answer.valid ? answer.available : false,
        message: answer.message,
        suggestions: answer.suggestions,
      };
    } catch {
      next = { ...uncheckedName(name), checked: true, message: "We could not check workspace URL availability right now." };
    }
    if (number !== this.latest) return null;
    this.set(next);
    return next;
  }

  dispose(): void {
    this.cancelTimer();
    this.latest += 1;
  }

  private cancelTimer() {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  private set(state: NameCheckState) {
    this.state = state;
    this.deps.onChange(state);
  }
}
