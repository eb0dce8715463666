import { describe, expect, it, vi } from "vitest";
import type { DownloadEvent } from "../../api/native/updater";
import { AppUpdateStore, type UpdateHandle } from "./appUpdateStore";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (reason: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

/** A release whose download is driven by the test: events in, then finish or fail. */
function fakeRelease(version = "0.1.87") {
  let listener: ((event: DownloadEvent) => void) | undefined;
  const done = deferred<void>();
  const handle: UpdateHandle = {
    version,
    date: "2026-12-01T00:00:00Z",
    body: "notes",
    downloadAndInstall: (onEvent) => {
      listener = onEvent;
      return done.promise;
    },
  };
  return { handle, emit: (event: DownloadEvent) => listener?.(event), finish: () => done.resolve(), fail: done.reject };
}

function setup(check: () => Promise<UpdateHandle | null>, desktop = true) {
  const relaunch = vi.fn(() => Promise.resolve());
  const log = { log: vi.fn(), error: vi.fn() };
  const store = new AppUpdateStore({
    isDesktopHost: () => desktop,
    loadUpdater: () => Promise.resolve({ check }),
    loadProcess: () => Promise.resolve({ relaunch }),
    log,
  });
  const logged = () => log.log.mock.calls.map((call) => call.map(String).join(" "));
  return { store, relaunch, log, logged, state: () => store.state.getState() };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("checkForUpdate", () => {
  it("offers a release with its information and handle", async () => {
    const release = fakeRelease();
    const { store, state, logged } = setup(() => Promise.resolve(release.handle));
    const running = store.checkForUpdate();
    expect(state().checking).toBe(true);
    await running;
    expect(state()).toMatchObject({
      checking: false,
      updateAvailable: true,
      info: { version: "0.1.87", date: "2026-12-01T00:00:00Z", body: "notes" },
      handle: release.handle,
      error: null,
    });
    expect(logged()).toContain("[useAppUpdate] Update available: 0.1.87");
  });

  it("does nothing outside the desktop host", async () => {
    const check = vi.fn(() => Promise.resolve(null));
    const { store, state } = setup(check, false);
    await store.checkForUpdate();
    expect(check).not.toHaveBeenCalled();
    expect(state().checking).toBe(false);
  });

  it("drops a release that arrives after the check was cancelled", async () => {
    const answer = deferred<UpdateHandle | null>();
    const { store, state, logged } = setup(() => answer.promise);
    const running = store.checkForUpdate();
    await flush();
    store.cancelCheck();
    answer.resolve(fakeRelease().handle);
    await running;
    expect(state()).toMatchObject({ checking: false, updateAvailable: false, info: null, handle: null, cancelled: true });
    expect(logged()).toEqual(["[useAppUpdate] Check cancelled by user", "[useAppUpdate] Check cancelled after API call"]);
  });

  it.each([
    ["an Error's message", new Error("update endpoint did not respond with a successful status code"), "update endpoint did not respond with a successful status code"],
    ["a plain text", "network down", "network down"],
    ["nothing usable", {}, "Failed to check for updates"],
  ])("a failure keeps %s as the error", async (_name, failure, text) => {
    const { store, state, log } = setup(() => Promise.reject(failure));
    await store.checkForUpdate();
    expect(state()).toMatchObject({ checking: false, updateAvailable: false, error: text });
    expect(log.error).toHaveBeenCalledWith("[useAppUpdate] Failed to check for updates:", failure);
  });

  it("ignores a failure after a cancel", async () => {
    const answer = deferred<UpdateHandle | null>();
    const { store, state, log } = setup(() => answer.promise);
    const running = store.checkForUpdate();
    await flush();
    store.cancelCheck();
    answer.reject(new Error("late"));
    await running;
    expect(state().error).toBeNull();
    expect(log.error).not.toHaveBeenCalled();
  });
});

describe("downloadAndInstall", () => {
  async function offered() {
    const release = fakeRelease();
    const context = setup(() => Promise.resolve(release.handle));
    await context.store.checkForUpdate();
    return { ...context, release };
  }

  const started = (contentLength?: number): DownloadEvent =>
    contentLength === undefined ? { event: "Started", data: {} } : { event: "Started", data: { contentLength } };
  const chunk = (chunkLength: number): DownloadEvent => ({ event: "Progress", data: { chunkLength } });
  const finished: DownloadEvent = { event: "Finished", data: {} };
  // A chunk without its length, as a host might report one.
  const bareChunk = { event: "Progress", data: {} } as unknown as DownloadEvent;

  it.each<[string, DownloadEvent[], number[]]>([
    ["with a content length", [started(1000), chunk(250), chunk(250), chunk(500), finished], [25, 50, 100, 100]],
    ["chunks beyond the length stop at 100", [started(100), chunk(80), chunk(80), finished], [80, 100, 100]],
    ["without a content length", [started(), chunk(500), chunk(500), finished], [0, 0, 100]],
    ["a chunk without its length adds nothing", [started(200), chunk(50), bareChunk, finished], [25, 25, 100]],
  ])("progress %s", async (_name, events, expected) => {
    const { store, state, release } = await offered();
    const running = store.downloadAndInstall();
    expect(state()).toMatchObject({ downloading: true, progress: 0, error: null });
    const seen: number[] = [];
    for (const event of events) {
      release.emit(event);
      if (event.event !== "Started") seen.push(state().progress);
    }
    expect(seen).toEqual(expected);
    release.finish();
    await running;
  });

  it("logs progress with one decimal and restarts once installed", async () => {
    const { store, release, relaunch, logged } = await offered();
    const running = store.downloadAndInstall();
    release.emit(started(3));
    release.emit(chunk(1));
    release.emit(finished);
    release.finish();
    await running;
    expect(logged()).toContain("[useAppUpdate] Download progress: 33.3%");
    expect(logged()).toContain("[useAppUpdate] Download complete, relaunching...");
    expect(relaunch).toHaveBeenCalledTimes(1);
  });

  it("does not restart when the download was cancelled, nor take its later progress", async () => {
    const { store, state, release, relaunch } = await offered();
    const running = store.downloadAndInstall();
    release.emit(started(100));
    release.emit(chunk(40));
    store.cancelDownload();
    expect(state()).toMatchObject({ downloading: false, progress: 0, cancelled: true });
    release.emit(chunk(40));
    release.finish();
    await running;
    expect(state().progress).toBe(0);
    expect(relaunch).not.toHaveBeenCalled();
  });

  it("a failure shows its text and stays retryable; after a cancel it is ignored", async () => {
    const { store, state, release, log } = await offered();
    const running = store.downloadAndInstall();
    release.fail(new Error("Download request failed with status: 404"));
    await running;
    expect(state()).toMatchObject({ downloading: false, updateAvailable: true, error: "Download request failed with status: 404" });
    expect(log.error).toHaveBeenCalledWith("[useAppUpdate] Error details:", expect.objectContaining({ message: "Download request failed with status: 404", name: "Error" }));

    const retry = fakeRelease();
    store.state.setState({ handle: retry.handle });
    const second = store.downloadAndInstall();
    expect(state().error).toBeNull();
    store.cancelDownload();
    retry.fail(new Error("signature did not verify"));
    await second;
    expect(state().error).toBeNull();
  });

  it("without a handle nothing starts", async () => {
    const { store, state, logged } = setup(() => Promise.resolve(null));
    await store.downloadAndInstall();
    expect(state().downloading).toBe(false);
    expect(logged()).toContain("[useAppUpdate] No update handle available");
  });
});
