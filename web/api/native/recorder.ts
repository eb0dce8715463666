/** Microphone recorder binding: one recording at a time into a WAV file. */
import { invoke } from "../bridge/core";

/**
 * A failed stop. When the input device broke off mid-recording, the host
 * still finishes the WAV written so far and names it in `path`, so the
 * caller can keep the voice message up to that point.
 */
export class RecordingError extends Error {
  readonly path: string | null;

  constructor(message: string, path: string | null) {
    super(message);
    this.name = "RecordingError";
    this.path = path;
  }
}

/** The kept WAV's path the host attaches to a failed stop, if any. */
function keptPath(error: Error): string | null {
  const path = (error as Error & { path?: unknown }).path;
  return typeof path === "string" && path.length > 0 ? path : null;
}

export async function startRecording(): Promise<void> {
  await invoke("plugin:mic-recorder|start_recording");
}

/**
 * The absolute path of the finished WAV file. Rejects with a
 * `RecordingError`, whose `path` is the part kept when there is one.
 */
export async function stopRecording(): Promise<string> {
  try {
    return await invoke<string>("plugin:mic-recorder|stop_recording");
  } catch (reason) {
    const error = reason instanceof Error ? reason : new Error(String(reason));
    throw new RecordingError(error.message, keptPath(error));
  }
}
