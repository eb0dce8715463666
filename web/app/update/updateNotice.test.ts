import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { AppUpdateStore, type UpdateHandle } from "./appUpdateStore";
import { UpdateNoticeController, type NoticeClock } from "./updateNotice";

const clock: NoticeClock = {
  setTimeout: (run, ms) => setTimeout(run, ms),
  clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  nextFrame: (run) => setTimeout(run, 16),
};

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

function setup(check: () => Promise<UpdateHandle | null>) {
  const relaunch = vi.fn(() => Promise.resolve());
  const updates = new AppUpdateStore({
    isDesktopHost: () => true,
    loadUpdater: () => Promise.resolve({ check }),
    loadProcess: () => Promise.resolve({ relaunch }),
    log: { log: () => {}, error: () => {} },
  });
  const notice = new UpdateNoticeController(updates.state, clock);
  notice.connect();
  const seen = () => {
    const { phase, shown } = notice.state.getState();
    return `${phase}${shown ? "" : " (fading)"}`;
  };
  return { updates, notice, seen, relaunch };
}

function release(finish: Promise<void>): UpdateHandle {
  return { version: "v0.1.87", downloadAndInstall: () => finish };
}

describe("update notice", () => {
  it("shows the check, then up to date for 2500 ms, then fades for 300 ms", async () => {
    let answer!: (handle: UpdateHandle | null) => void;
    const { updates, seen } = setup(() => new Promise((resolve) => (answer = resolve)));
    expect(seen()).toBe("hidden (fading)");
    const running = updates.checkForUpdate();
    await vi.advanceTimersByTimeAsync(16);
    expect(seen()).toBe("checking");
    answer(null);
    await running;
    expect(seen()).toBe("upToDate");
    await vi.advanceTimersByTimeAsync(2499);
    expect(seen()).toBe("upToDate");
    await vi.advanceTimersByTimeAsync(1);
    expect(seen()).toBe("upToDate (fading)");
    await vi.advanceTimersByTimeAsync(299);
    expect(seen()).toBe("upToDate (fading)");
    await vi.advanceTimersByTimeAsync(1);
    expect(seen()).toBe("hidden (fading)");
  });

  it("hides after a failed check", async () => {
    const { updates, seen } = setup(() => Promise.reject(new Error("offline")));
    await updates.checkForUpdate();
    expect(seen()).toBe("checking (fading)");
    await vi.advanceTimersByTimeAsync(300);
    expect(seen()).toBe("hidden (fading)");
    await vi.advanceTimersByTimeAsync(5000);
    expect(seen()).toBe("hidden (fading)");
  });

  it("offers the release; closing during the download hides it and the later install does not restart", async () => {
    let installed!: () => void;
    const finish = new Promise<void>((resolve) => (installed = resolve));
    const { updates, notice, seen, relaunch } = setup(() => Promise.resolve(release(finish)));
    await updates.checkForUpdate();
    expect(seen()).toBe("updateAvailable");

    const download = updates.downloadAndInstall();
    expect(seen()).toBe("updateAvailable");
    updates.cancelDownload();
    notice.dismiss();
    expect(seen()).toBe("updateAvailable (fading)");
    await vi.advanceTimersByTimeAsync(300);
    expect(seen()).toBe("hidden (fading)");
    installed();
    await download;
    expect(relaunch).not.toHaveBeenCalled();
    expect(seen()).toBe("hidden (fading)");
  });

  it("closing while checking hides it for good; a new check shows it again", async () => {
    let answer!: (handle: UpdateHandle | null) => void;
    const { updates, notice, seen } = setup(() => new Promise((resolve) => (answer = resolve)));
    const first = updates.checkForUpdate();
    await vi.advanceTimersByTimeAsync(16);
    updates.cancelCheck();
    notice.dismiss();
    await vi.advanceTimersByTimeAsync(300);
    expect(seen()).toBe("hidden (fading)");
    answer(release(Promise.resolve()));
    await first;
    await vi.advanceTimersByTimeAsync(3000);
    expect(seen()).toBe("hidden (fading)");
    expect(updates.state.getState().updateAvailable).toBe(false);

    const second = updates.checkForUpdate();
    expect(notice.state.getState().dismissed).toBe(false);
    await vi.advanceTimersByTimeAsync(16);
    expect(seen()).toBe("checking");
    answer(null);
    await second;
    expect(seen()).toBe("upToDate");
  });

  it("dismissing the offered release hides the notice instead of claiming it is up to date", async () => {
    const { updates, notice, seen } = setup(() => Promise.resolve(release(Promise.resolve())));
    await updates.checkForUpdate();
    updates.dismissUpdate();
    notice.dismiss();
    await vi.advanceTimersByTimeAsync(300);
    expect(seen()).toBe("hidden (fading)");
  });
});
