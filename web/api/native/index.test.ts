// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from "vitest";

const loads = vi.hoisted(() => ({ count: new Map<string, number>() }));
function track(name: string) {
  loads.count.set(name, (loads.count.get(name) ?? 0) + 1);
}

vi.mock("./notification", () => (track("notification"), { isPermissionGranted: vi.fn() }));
vi.mock("./recorder", () => (track("recorder"), { startRecording: vi.fn() }));
vi.mock("./opener", () => (track("opener"), { openUrl: vi.fn() }));
vi.mock("./process", () => (track("process"), { relaunch: vi.fn() }));
vi.mock("./updater", () => (track("updater"), { check: vi.fn() }));

import { loadNative, type NativeServiceName } from "./index";

type Global = { __CORVANE_HOST__?: unknown };
const names: NativeServiceName[] = ["notification", "recorder", "opener", "process", "updater"];

afterEach(() => {
  delete (window as Global).__CORVANE_HOST__;
});

describe("loadNative", () => {
  it("loads nothing in a plain browser", async () => {
    for (const name of names) {
      await expect(loadNative(name)).rejects.toThrow("Not running inside the desktop host");
    }
    expect(loads.count.size).toBe(0);
  });

  it("loads each binding on first use inside the host, and only once", async () => {
    (window as Global).__CORVANE_HOST__ = { invoke: vi.fn() };
    const first = await loadNative("opener");
    const second = await loadNative("opener");
    expect(second).toBe(first);
    expect(loads.count.get("opener")).toBe(1);
    expect(loads.count.has("updater")).toBe(false);
  });
});
