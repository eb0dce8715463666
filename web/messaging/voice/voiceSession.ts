// The recording dialog's state: idle → recording ↔ paused → idle on send,
// cancel or failure, with an elapsed-seconds count that starts from 0 at each
// start or resume. React-free; the dialog draws it.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { VoiceRecorder } from "./recorders";

export type RecorderStatus = "idle" | "recording" | "paused";

export interface VoiceSessionState {
  status: RecorderStatus;
  error: string | null;
  elapsed: number;
  busy: boolean;
}

export interface Timers {
  setInterval(run: () => void, ms: number): unknown;
  clearInterval(handle: unknown): void;
}

const realTimers: Timers = {
  setInterval: (run, ms) => window.setInterval(run, ms),
  clearInterval: (handle) => window.clearInterval(handle as number),
};

/** "m:ss" */
export function elapsedLabel(seconds: number): string {
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

export class VoiceSession {
  readonly state: StoreApi<VoiceSessionState> = createStore<VoiceSessionState>(() => ({ status: "idle", error: null, elapsed: 0, busy: false }));
  private tick: unknown = null;
  /** Raised by cancel, so a start still under way when the dialog closed releases the microphone. */
  private generation = 0;

  constructor(
    readonly recorder: VoiceRecorder,
    private readonly timers: Timers = realTimers,
    private readonly log: Pick<Console, "log" | "error"> = console,
  ) {}

  private get snapshot(): VoiceSessionState {
    return this.state.getState();
  }

  private startClock(): void {
    this.stopClock();
    this.state.setState({ elapsed: 0 });
    this.tick = this.timers.setInterval(() => this.state.setState({ elapsed: this.snapshot.elapsed + 1 }), 1000);
  }

  private stopClock(): void {
    if (this.tick !== null) this.timers.clearInterval(this.tick);
    this.tick = null;
  }

  async start(): Promise<void> {
    if (this.snapshot.status !== "idle" || this.snapshot.busy) return;
    this.log.log("[VoiceRecorder] Starting recording");
    this.state.setState({ error: null, busy: true });
    const generation = this.generation;
    try {
      await this.recorder.start();
      if (generation !== this.generation) {
        await this.recorder.cancel();
        return;
      }
      this.state.setState({ status: "recording", busy: false });
      this.startClock();
    } catch (error) {
      this.state.setState({ status: "idle", busy: false, error: error instanceof Error ? error.message : String(error) });
    }
  }

  pause(): void {
    if (this.snapshot.status !== "recording") return;
    this.recorder.pause();
    if (!this.recorder.canPause) return;
    this.log.log("[VoiceRecorder] Paused");
    this.stopClock();
    this.state.setState({ status: "paused" });
  }

  resume(): void {
    if (this.snapshot.status !== "paused") return;
    this.recorder.resume();
    this.log.log("[VoiceRecorder] Resumed");
    this.state.setState({ status: "recording" });
    this.startClock();
  }

  /** Stops and hands back the file; null when there was none or stopping failed (the error is shown). */
  async finish(): Promise<File | null> {
    if (this.snapshot.status === "idle" || this.snapshot.busy) return null;
    this.stopClock();
    this.state.setState({ busy: true });
    this.log.log("[VoiceRecorder] Stopping recording");
    try {
      const file = await this.recorder.stop();
      this.state.setState({ status: "idle", busy: false, elapsed: 0 });
      this.log.log(file ? `[VoiceRecorder] Recorded ${file.name}` : "[VoiceRecorder] Nothing was recorded");
      return file;
    } catch (error) {
      this.state.setState({ status: "idle", busy: false, error: error instanceof Error ? error.message : String(error) });
      return null;
    }
  }

  async cancel(): Promise<void> {
    this.generation++;
    this.stopClock();
    const wasRecording = this.snapshot.status !== "idle";
    this.state.setState({ status: "idle", elapsed: 0, error: null, busy: false });
    if (!wasRecording) return;
    this.log.log("[VoiceRecorder] Cancelling recording");
    await this.recorder.cancel();
  }
}
