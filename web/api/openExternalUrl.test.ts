// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

const opener = vi.hoisted(() => ({ loaded: 0 }));
vi.mock("./native/opener", async (importOriginal) => {
  opener.loaded += 1;
  return importOriginal();
});

import { openExternalUrl } from "./openExternalUrl";

type Global = { __CORVANE_HOST__?: unknown };

let openWindow: ReturnType<typeof vi.fn>;
beforeEach(() => {
  openWindow = vi.fn();
  vi.stubGlobal("open", openWindow);
  window.open = openWindow as unknown as typeof window.open;
});
afterEach(() => {
  delete (window as Global).__CORVANE_HOST__;
  vi.restoreAllMocks();
});

describe("openExternalUrl", () => {
  it("opens a new window in a plain browser without loading the opener", async () => {
    await openExternalUrl("https://example.com/signup");
    expect(openWindow).toHaveBeenCalledWith("https://example.com/signup", "_blank", "noopener,noreferrer");
    expect(opener.loaded).toBe(0);
  });

  it("hands the address to the host's opener inside the host", async () => {
    const host = { invoke: vi.fn(async () => null) };
    (window as Global).__CORVANE_HOST__ = host;
    await openExternalUrl("mailto:ada@example.com");
    expect(host.invoke).toHaveBeenCalledWith("plugin:opener|open_url", { url: "mailto:ada@example.com" });
    expect(openWindow).not.toHaveBeenCalled();
  });

  it("falls back to a new window and logs when the host refuses", async () => {
    const refusal = 'plugin:opener|open_url: the url scheme "ftp" is not allowed';
    (window as Global).__CORVANE_HOST__ = { invoke: vi.fn(async () => Promise.reject(new Error(refusal))) };
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    await openExternalUrl("ftp://example.com/file");
    expect(logged).toHaveBeenCalledWith("[openExternalUrl] Opening through the host failed:", expect.any(Error));
    expect(String(logged.mock.calls[0]?.[1])).toContain(refusal);
    expect(openWindow).toHaveBeenCalledWith("ftp://example.com/file", "_blank", "noopener,noreferrer");
  });
});
