import { afterEach, describe, expect, it, vi } from "vitest";
import { invoke } from "./core";

type Global = { __CORVANE_HOST__?: unknown };

function installHost(impl: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
  const fake = { invoke: vi.fn(impl) };
  (globalThis as Global).__CORVANE_HOST__ = fake;
  return fake;
}

afterEach(() => {
  delete (globalThis as Global).__CORVANE_HOST__;
});

describe("invoke", () => {
  it("sends the command and its record and resolves with the host's answer", async () => {
    const host = installHost(async (command, args) => ({ command, echoed: args }));
    await expect(invoke("plugin:notification|notify", { title: "Hi", body: "there" })).resolves.toEqual({
      command: "plugin:notification|notify",
      echoed: { title: "Hi", body: "there" },
    });
    expect(host.invoke).toHaveBeenCalledTimes(1);
  });

  it("sends an empty record when the command has no arguments", async () => {
    const host = installHost(async () => null);
    await invoke("plugin:process|restart");
    expect(host.invoke).toHaveBeenCalledWith("plugin:process|restart", {});
  });

  it("keeps concurrent answers with their own calls", async () => {
    const pending = new Map<string, (value: unknown) => void>();
    installHost((command) => new Promise((resolve) => pending.set(command, resolve)));
    const first = invoke("plugin:updater|check");
    const second = invoke("plugin:mic-recorder|stop_recording");
    pending.get("plugin:mic-recorder|stop_recording")?.("/tmp/20250101120000.wav");
    pending.get("plugin:updater|check")?.(null);
    await expect(first).resolves.toBeNull();
    await expect(second).resolves.toBe("/tmp/20250101120000.wav");
  });

  it("turns a refusal into an Error with the host's text", async () => {
    installHost(() => Promise.reject("plugin:log|log is not allowed"));
    const failure = invoke("plugin:log|log", { message: "x" });
    await expect(failure).rejects.toBeInstanceOf(Error);
    await expect(failure).rejects.toThrow("plugin:log|log is not allowed");
  });

  it("fails clearly outside the host, or when the injected object is not a bridge", async () => {
    await expect(invoke("plugin:process|restart")).rejects.toThrow("Not running inside the desktop host");
    (globalThis as Global).__CORVANE_HOST__ = { invoke: "nope" };
    await expect(invoke("plugin:process|restart")).rejects.toThrow("Not running inside the desktop host");
  });
});
