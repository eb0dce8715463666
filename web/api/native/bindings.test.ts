// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";
import { isPermissionGranted, requestPermission, sendNotification } from "./notification";
import { check, PROGRESS_EVENT, type DownloadEvent } from "./updater";
import { RecordingError, stopRecording } from "./recorder";
import { convertFileSrc } from "../bridge/core";

type Global = { __CORVANE_HOST__?: unknown; Notification?: unknown };

function installHost(impl: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
  const host = { invoke: vi.fn(impl) };
  (window as Global).__CORVANE_HOST__ = host;
  return host;
}

function setWebPermission(permission: NotificationPermission) {
  (globalThis as Global).Notification = { permission };
}

afterEach(() => {
  delete (window as Global).__CORVANE_HOST__;
  delete (globalThis as Global).Notification;
});

describe("notification binding", () => {
  it("takes a settled web view permission without asking the host", async () => {
    const host = installHost(async () => true);
    setWebPermission("denied");
    await expect(isPermissionGranted()).resolves.toBe(false);
    setWebPermission("granted");
    await expect(isPermissionGranted()).resolves.toBe(true);
    expect(host.invoke).not.toHaveBeenCalled();
  });

  it("asks the host while the permission is default, and passes the host's answers on", async () => {
    const host = installHost(async (command) =>
      command === "plugin:notification|is_permission_granted" ? false : "prompt-with-rationale",
    );
    setWebPermission("default");
    await expect(isPermissionGranted()).resolves.toBe(false);
    await expect(requestPermission()).resolves.toBe("prompt-with-rationale");
    await sendNotification({ title: "Ada", body: "Hello" });
    expect(host.invoke).toHaveBeenLastCalledWith("plugin:notification|notify", { title: "Ada", body: "Hello" });
  });
});

describe("updater binding", () => {
  it("answers null when there is no update", async () => {
    installHost(async () => null);
    await expect(check()).resolves.toBeNull();
  });

  it("hands its own progress events to the listener in order, and no others", async () => {
    const host = installHost(async (command, args) => {
      if (command === "plugin:updater|check") {
        return { rid: 4, version: "0.1.87", currentVersion: "0.1.86", date: "2025-03-01T09:15:02Z", body: null };
      }
      const emit = (id: unknown, event: string, data: object) =>
        window.dispatchEvent(new CustomEvent(PROGRESS_EVENT, { detail: { id, event, data } }));
      emit("someone-else", "Started", { contentLength: 1 });
      emit(args.onEvent, "Started", {});
      emit(args.onEvent, "Progress", { chunkLength: 10 });
      emit(args.onEvent, "Progress", { chunkLength: 5 });
      emit(args.onEvent, "Finished", {});
      return null;
    });
    const update = await check();
    expect(update).not.toBeNull();
    expect(update?.version).toBe("0.1.87");
    expect(update?.date).toBe("2025-03-01T09:15:02Z");
    expect(update?.body).toBeUndefined();

    const events: DownloadEvent[] = [];
    await update?.downloadAndInstall((e) => events.push(e));
    expect(events).toEqual([
      { event: "Started", data: {} },
      { event: "Progress", data: { chunkLength: 10 } },
      { event: "Progress", data: { chunkLength: 5 } },
      { event: "Finished", data: {} },
    ]);
    expect(host.invoke).toHaveBeenLastCalledWith("plugin:updater|download_and_install", {
      rid: 4,
      onEvent: expect.any(String),
    });
    // The listener is gone once the call has ended.
    window.dispatchEvent(
      new CustomEvent(PROGRESS_EVENT, { detail: { id: host.invoke.mock.lastCall?.[1].onEvent, event: "Finished", data: {} } }),
    );
    expect(events).toHaveLength(4);
  });

  it("passes the host's failure text on", async () => {
    installHost(async (command) => {
      if (command === "plugin:updater|check") return { rid: 1, version: "0.2.0", currentVersion: "0.1.86" };
      throw new Error("Download request failed with status: 404");
    });
    const update = await check();
    await expect(update?.downloadAndInstall()).rejects.toThrow("Download request failed with status: 404");
  });
});

describe("recorder and file addresses", () => {
  it("turns the recording's path into an address the web view can fetch", async () => {
    installHost(async () => "/home/ada/.local/share/com.corvane.desktop/mic-recorder/20250301091502.wav");
    const path = await stopRecording();
    expect(convertFileSrc(path)).toBe(
      "corvane-file://localhost/%2Fhome%2Fada%2F.local%2Fshare%2Fcom.corvane.desktop%2Fmic-recorder%2F20250301091502.wav",
    );
    expect(convertFileSrc("/tmp/a b/../c?d#e.wav")).toBe("corvane-file://localhost/%2Ftmp%2Fa%20b%2F..%2Fc%3Fd%23e.wav");
  });

  it("keeps the path of the WAV finished before the device failed, and none when nothing was kept", async () => {
    const kept = "/home/ada/.local/share/com.corvane.desktop/mic-recorder/20250301091502.wav";
    const cases: { reject: unknown; message: string; path: string | null }[] = [
      { reject: Object.assign(new Error("the input device stopped"), { path: kept }), message: "the input device stopped", path: kept },
      { reject: new Error("No recording in progress."), message: "No recording in progress.", path: null },
      { reject: "No recording in progress.", message: "No recording in progress.", path: null },
    ];
    for (const { reject, message, path } of cases) {
      installHost(async () => {
        throw reject;
      });
      const failure = await stopRecording().then(
        () => null,
        (error: unknown) => error,
      );
      expect(failure).toBeInstanceOf(RecordingError);
      expect((failure as RecordingError).message).toBe(message);
      expect((failure as RecordingError).path).toBe(path);
    }
  });
});
