import { describe, expect, it, vi } from "vitest";
import { browserRecorder, hostRecorder, NO_AUDIO_FORMAT, type MediaRecorderLike } from "./recorders";
import { elapsedLabel, VoiceSession, type Timers } from "./voiceSession";

const quiet = { log: vi.fn(), warn: vi.fn(), error: vi.fn() };

describe("desktop host recording", () => {
  const hostWith = (binding: { startRecording(): Promise<void>; stopRecording(): Promise<string> }, fetchImpl = vi.fn(async () => new Response("RIFF"))) =>
    hostRecorder({ binding: async () => binding, convertFileSrc: (path) => `corvane-file://localhost/${encodeURIComponent(path)}`, fetch: fetchImpl, now: () => 42, log: quiet });

  it.each([
    ["Permission denied by the system", "Microphone access denied. Please allow microphone permissions in system settings."],
    ["access DENIED", "Microphone access denied. Please allow microphone permissions in system settings."],
    ["input device not found", "No microphone found. Please connect a microphone."],
    ["No device available", "No microphone found. Please connect a microphone."],
    ["busy", "Failed to start recording: busy"],
    ["", "Failed to start recording: Unknown error"],
  ])("a start failure %j shows %j", async (message, text) => {
    const recorder = hostWith({ startRecording: () => Promise.reject(new Error(message)), stopRecording: async () => "" });
    await expect(recorder.start()).rejects.toThrow(text);
  });

  it("stopping fetches the WAV through the host's file address", async () => {
    const fetchImpl = vi.fn(async () => new Response("RIFF"));
    const recorder = hostWith({ startRecording: async () => {}, stopRecording: async () => "/tmp/rec 1.wav" }, fetchImpl);
    await recorder.start();
    const file = await recorder.stop();
    expect(fetchImpl).toHaveBeenCalledWith("corvane-file://localhost/%2Ftmp%2Frec%201.wav");
    expect([file?.name, file?.type, await file?.text()]).toEqual(["voice-message-42.wav", "audio/wav", "RIFF"]);
  });

  it("a failed stop names the host's message; pause is ignored", async () => {
    const recorder = hostWith({ startRecording: async () => {}, stopRecording: () => Promise.reject(new Error("disk full")) });
    recorder.pause();
    expect(recorder.canPause).toBe(false);
    await expect(recorder.stop()).rejects.toThrow("Failed to save recording: disk full");
  });
});

function fakeMedia(supported: string[], failWith?: string) {
  const tracks = [{ stop: vi.fn() }, { stop: vi.fn() }];
  const recorders: MediaRecorderLike[] = [];
  const deps = {
    getUserMedia: vi.fn(async () => {
      if (failWith) throw Object.assign(new Error("no"), { name: failWith });
      return { getTracks: () => tracks as unknown as MediaStreamTrack[] };
    }),
    isTypeSupported: (type: string) => supported.includes(type),
    createRecorder: (_stream: unknown, mimeType: string) => {
      const recorder: MediaRecorderLike = {
        state: "inactive",
        mimeType,
        ondataavailable: null,
        onstop: null,
        start() {
          (this as { state: string }).state = "recording";
          this.ondataavailable?.({ data: new Blob(["chunk"]) });
        },
        stop() {
          (this as { state: string }).state = "inactive";
          this.onstop?.();
        },
        pause() {
          (this as { state: string }).state = "paused";
        },
        resume() {
          (this as { state: string }).state = "recording";
        },
      };
      recorders.push(recorder);
      return recorder;
    },
    now: () => 7,
    log: quiet,
  };
  return { deps, tracks, recorders };
}

describe("browser recording", () => {
  it.each([
    ["NotAllowedError", "Microphone access denied. Please allow microphone permissions."],
    ["PermissionDeniedError", "Microphone access denied. Please allow microphone permissions."],
    ["NotFoundError", "No microphone found. Please connect a microphone."],
    ["NotReadableError", "Failed to start recording. Please try again."],
  ])("%s shows %j", async (name, text) => {
    const { deps } = fakeMedia(["audio/webm"], name);
    await expect(browserRecorder(deps).start()).rejects.toThrow(text);
  });

  it("takes the first supported type, and fails when there is none", async () => {
    const { deps, recorders } = fakeMedia(["audio/ogg", "audio/ogg;codecs=opus"]);
    await browserRecorder(deps).start();
    expect(recorders[0]?.mimeType).toBe("audio/ogg;codecs=opus");
    const none = fakeMedia([]);
    await expect(browserRecorder(none.deps).start()).rejects.toThrow(NO_AUDIO_FORMAT);
    expect(none.deps.getUserMedia).not.toHaveBeenCalled();
  });

  it("stop joins the chunks into a .webm file and releases the microphone", async () => {
    const { deps, tracks } = fakeMedia(["audio/webm"]);
    const recorder = browserRecorder(deps);
    await recorder.start();
    const file = await recorder.stop();
    expect([file?.name, file?.type, await file?.text()]).toEqual(["voice-message-7.webm", "audio/webm", "chunk"]);
    expect(tracks.every((track) => track.stop.mock.calls.length === 1)).toBe(true);
  });

  it("cancel discards the recording and releases the microphone", async () => {
    const { deps, tracks, recorders } = fakeMedia(["audio/webm"]);
    const recorder = browserRecorder(deps);
    await recorder.start();
    await recorder.cancel();
    expect(recorders[0]?.state).toBe("inactive");
    expect(tracks.every((track) => track.stop.mock.calls.length === 1)).toBe(true);
    expect(await recorder.stop()).toBeNull();
  });
});

describe("the recording dialog's session", () => {
  function manualTimers() {
    const ticks = new Map<number, () => void>();
    let next = 1;
    const timers: Timers = {
      setInterval: (run) => {
        ticks.set(next, run);
        return next++;
      },
      clearInterval: (handle) => ticks.delete(handle as number),
    };
    return { timers, tick: () => [...ticks.values()].forEach((run) => run()), running: () => ticks.size };
  }

  it("counts from 0 at each start or resume, stops counting while paused, and hands over the file", async () => {
    const { deps } = fakeMedia(["audio/webm"]);
    const clock = manualTimers();
    const session = new VoiceSession(browserRecorder(deps), clock.timers, quiet);
    await session.start();
    clock.tick();
    clock.tick();
    expect(session.state.getState()).toMatchObject({ status: "recording", elapsed: 2 });
    session.pause();
    expect([session.state.getState().status, clock.running()]).toEqual(["paused", 0]);
    session.resume();
    expect(session.state.getState()).toMatchObject({ status: "recording", elapsed: 0 });
    clock.tick();
    const file = await session.finish();
    expect(file?.name).toBe("voice-message-7.webm");
    expect(session.state.getState()).toMatchObject({ status: "idle", elapsed: 0 });
    expect(elapsedLabel(65)).toBe("1:05");
  });

  it("a start failure returns to idle with the text shown", async () => {
    const { deps } = fakeMedia(["audio/webm"], "NotFoundError");
    const session = new VoiceSession(browserRecorder(deps), manualTimers().timers, quiet);
    await session.start();
    expect(session.state.getState()).toMatchObject({ status: "idle", error: "No microphone found. Please connect a microphone." });
  });
});
