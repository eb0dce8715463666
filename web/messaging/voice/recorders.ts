// The two ways a voice message is recorded: the desktop host's microphone
// service (a WAV file on disk, fetched through the host's file URL), or the
// web view's MediaRecorder outside the host. Both release the microphone on
// stop and on cancel. Failures reject with the text the dialog shows.

export interface VoiceRecorder {
  readonly canPause: boolean;
  start(): Promise<void>;
  pause(): void;
  resume(): void;
  /** The recorded file, or null when nothing was recorded. */
  stop(): Promise<File | null>;
  /** Stops and throws the recording away. */
  cancel(): Promise<void>;
}

type Log = Pick<Console, "log" | "warn" | "error">;

function messageOf(error: unknown): string {
  return error instanceof Error && error.message ? error.message : typeof error === "string" && error ? error : "";
}

export interface HostRecorderDeps {
  binding(): Promise<{ startRecording(): Promise<void>; stopRecording(): Promise<string> }>;
  convertFileSrc(path: string): string;
  fetch(url: string): Promise<Response>;
  now(): number;
  log?: Log;
}

/** The text for a host start failure, chosen by what the host's message says. */
export function hostStartError(error: unknown): string {
  const message = messageOf(error);
  const lower = message.toLowerCase();
  if (lower.includes("permission") || lower.includes("denied")) {
    return "Microphone access denied. Please allow microphone permissions in system settings.";
  }
  if (lower.includes("not found") || lower.includes("no device")) return "No microphone found. Please connect a microphone.";
  return `Failed to start recording: ${message || "Unknown error"}`;
}

export function hostRecorder(deps: HostRecorderDeps): VoiceRecorder {
  const log = deps.log ?? console;
  const pathOf = (error: unknown): string | null => {
    const path = error instanceof Error ? (error as Error & { path?: unknown }).path : null;
    return typeof path === "string" && path ? path : null;
  };
  return {
    canPause: false,
    async start() {
      try {
        const binding = await deps.binding();
        await binding.startRecording();
        log.log("[VoiceRecorder] Host recording started");
      } catch (error) {
        log.error("[VoiceRecorder] Host recording failed to start:", error);
        throw new Error(hostStartError(error));
      }
    },
    pause() {
      log.warn("[VoiceRecorder] Pause is not available in the desktop app");
    },
    resume() {
      log.warn("[VoiceRecorder] Resume is not available in the desktop app");
    },
    async stop() {
      let path: string | null;
      try {
        path = await (await deps.binding()).stopRecording();
      } catch (error) {
        // A device lost mid-recording still leaves the part written so far.
        path = pathOf(error);
        if (!path) {
          log.error("[VoiceRecorder] Host recording failed to stop:", error);
          throw new Error(`Failed to save recording: ${messageOf(error) || "Unknown error"}`);
        }
      }
      if (!path) return null;
      try {
        const answer = await deps.fetch(deps.convertFileSrc(path));
        if (!answer.ok) throw new Error(`the recording could not be read (status ${answer.status})`);
        const blob = await answer.blob();
        log.log("[VoiceRecorder] Host recording saved:", blob.size, "bytes");
        return new File([blob], `voice-message-${deps.now()}.wav`, { type: "audio/wav" });
      } catch (error) {
        log.error("[VoiceRecorder] Host recording could not be read:", error);
        throw new Error(`Failed to save recording: ${messageOf(error) || "Unknown error"}`);
      }
    },
    async cancel() {
      try {
        await (await deps.binding()).stopRecording();
      } catch (error) {
        log.warn("[VoiceRecorder] Host recording stopped with an error on cancel:", error);
      }
      log.log("[VoiceRecorder] Host recording discarded");
    },
  };
}

export const BROWSER_AUDIO_TYPES = ["audio/webm", "audio/webm;codecs=opus", "audio/ogg;codecs=opus", "audio/ogg"] as const;

export interface MediaRecorderLike {
  readonly state: "inactive" | "recording" | "paused";
  readonly mimeType: string;
  ondataavailable: ((event: { data: Blob }) => void) | null;
  onstop: (() => void) | null;
  start(timeslice?: number): void;
  stop(): void;
  pause(): void;
  resume(): void;
}

export interface BrowserRecorderDeps {
  getUserMedia(constraints: MediaStreamConstraints): Promise<Pick<MediaStream, "getTracks">>;
  isTypeSupported(type: string): boolean;
  createRecorder(stream: Pick<MediaStream, "getTracks">, mimeType: string): MediaRecorderLike;
  now(): number;
  log?: Log;
}

/** The text for a browser start failure, chosen by the error's name. */
export function browserStartError(error: unknown): string {
  const name = error instanceof Error || (typeof error === "object" && error !== null) ? (error as { name?: unknown }).name : undefined;
  if (name === "NotAllowedError" || name === "PermissionDeniedError") return "Microphone access denied. Please allow microphone permissions.";
  if (name === "NotFoundError") return "No microphone found. Please connect a microphone.";
  return "Failed to start recording. Please try again.";
}

export const NO_AUDIO_FORMAT = "No supported audio format found";

export function browserRecorder(deps: BrowserRecorderDeps): VoiceRecorder {
  const log = deps.log ?? console;
  let stream: Pick<MediaStream, "getTracks"> | null = null;
  let recorder: MediaRecorderLike | null = null;
  let chunks: Blob[] = [];
  const release = () => {
    stream?.getTracks().forEach((track) => track.stop());
    stream = null;
  };
  const finish = (): Promise<void> =>
    new Promise((resolve) => {
      const current = recorder;
      if (!current || current.state === "inactive") return resolve();
      current.onstop = () => resolve();
      current.stop();
    });
  return {
    canPause: true,
    async start() {
      const mimeType = BROWSER_AUDIO_TYPES.find((type) => deps.isTypeSupported(type));
      if (!mimeType) throw new Error(NO_AUDIO_FORMAT);
      try {
        stream = await deps.getUserMedia({ audio: true });
        chunks = [];
        recorder = deps.createRecorder(stream, mimeType);
        recorder.ondataavailable = (event) => {
          if (event.data.size > 0) chunks.push(event.data);
        };
        recorder.start(250);
        log.log("[VoiceRecorder] Browser recording started as", mimeType);
      } catch (error) {
        log.error("[VoiceRecorder] Browser recording failed to start:", error);
        release();
        recorder = null;
        throw new Error(browserStartError(error));
      }
    },
    pause() {
      if (recorder?.state === "recording") recorder.pause();
    },
    resume() {
      if (recorder?.state === "paused") recorder.resume();
    },
    async stop() {
      const current = recorder;
      await finish();
      release();
      recorder = null;
      if (!current || chunks.length === 0) return null;
      const type = current.mimeType || "audio/webm";
      const file = new File(chunks, `voice-message-${deps.now()}.webm`, { type });
      chunks = [];
      log.log("[VoiceRecorder] Browser recording saved:", file.size, "bytes");
      return file;
    },
    async cancel() {
      await finish();
      chunks = [];
      release();
      recorder = null;
      log.log("[VoiceRecorder] Browser recording discarded");
    },
  };
}
