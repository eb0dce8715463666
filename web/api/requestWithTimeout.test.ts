import { afterEach, describe, expect, it, vi } from "vitest";
import { requestWithTimeout } from "./requestWithTimeout";

afterEach(() => {
  vi.useRealTimers();
  vi.unstubAllGlobals();
});

/** An answer whose headers arrive at once and whose body never ends. */
function stalledBody(): Response {
  return new Response(new ReadableStream({ start: () => {} }), { status: 200 });
}

describe("requestWithTimeout", () => {
  it("gives up when the body stalls after the headers", async () => {
    vi.useFakeTimers();
    vi.stubGlobal("fetch", vi.fn(async () => stalledBody()));
    const request = requestWithTimeout("/orgs/o1/members", "tok", { timeoutMs: 1000 });
    const outcome = expect(request).rejects.toMatchObject({ name: "AbortError" });
    await vi.advanceTimersByTimeAsync(1000);
    await outcome;
  });

  it("answers the whole body, sends the bearer token and reports failures as HTTP text", async () => {
    const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => Response.json({ members: [] }));
    vi.stubGlobal("fetch", fetchMock);
    const answer = await requestWithTimeout("/orgs/o1/members", "tok");
    await expect(answer.json()).resolves.toEqual({ members: [] });
    expect(new Headers(fetchMock.mock.calls[0]?.[1]?.headers).get("Authorization")).toBe("Bearer tok");
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 401, statusText: "Unauthorized" })));
    await expect(requestWithTimeout("/orgs/o1/members", "tok")).rejects.toThrow("HTTP 401: Unauthorized");
    vi.stubGlobal("fetch", vi.fn(async () => new Response(null, { status: 204 })));
    expect((await requestWithTimeout("/orgs/o1/members", "tok")).status).toBe(204);
  });
});
