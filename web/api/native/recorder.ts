/** Microphone recorder binding: one recording at a time into a WAV file. */
import { invoke } from "../bridge/core";

export async function startRecording(): Promise<void> {
  await invoke("plugin:mic-recorder|start_recording");
}

/** The absolute path of the finished WAV file. */
export async function stopRecording(): Promise<string> {
  return invoke<string>("plugin:mic-recorder|stop_recording");
}
