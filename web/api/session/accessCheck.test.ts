import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createAccessChecker, resolveDestination, type AccessResult } from "./accessCheck";

function setup(responses: Array<Response | Error>) {
  const state = { token: "tok-a" as string | null, online: true };
  const fetchMock = vi.fn(async (_url: RequestInfo | URL, _init?: RequestInit) => {
    const next = responses.shift();
    if (!next) throw new Error("unexpected request");
    if (next instanceof Error) throw next;
    return next;
  });
  const check = createAccessChecker({
    readToken: () => state.token,
    isOnline: () => state.online,
    fetch: fetchMock,
    timeoutMs: 5000,
  });
  return { state, fetchMock, check };
}

const ok = (body: unknown) => Response.json(body);

afterEach(() => vi.useRealTimers());

describe("checkWorkspaceAccess", () => {
  it.each<[string, Response | Error, Partial<AccessResult>]>([
    ["allowed", ok({ allowed: true, requiresPlanSelection: false, reason: "active" }), { allowed: true, reason: "active" }],
    ["plan needed", ok({ allowed: false, requiresPlanSelection: true }), { requiresPlanSelection: true }],
    ["401", new Response("", { status: 401 }), { sessionInvalid: true }],
    ["403", new Response("", { status: 403 }), { sessionInvalid: true }],
    ["500", new Response("", { status: 500 }), { unavailable: true }],
    ["unreadable body", new Response("<html>", { status: 200 }), { unavailable: true }],
    ["transport failure", new TypeError("Failed to fetch"), { unavailable: true }],
  ])("answers %s", async (_name, response, expected) => {
    const { check, fetchMock } = setup([response]);
    const result = await check();
    expect(result).toEqual({ allowed: false, requiresPlanSelection: false, unavailable: false, sessionInvalid: false, ...expected });
    const init = fetchMock.mock.calls[0]?.[1];
    expect(new Headers(init?.headers).get("Authorization")).toBe("Bearer tok-a");
    expect(String(fetchMock.mock.calls[0]?.[0])).toMatch(/\/billing\/access$/);
  });

  it("caches per token, joins a running check, and forced checks always ask", async () => {
    const { check, fetchMock, state } = setup([
      ok({ allowed: true }),
      ok({ allowed: false, requiresPlanSelection: true }),
      ok({ allowed: true }),
    ]);
    const [first, joined] = await Promise.all([check(), check()]);
    expect(joined).toBe(first);
    expect(await check()).toBe(first);
    expect(fetchMock).toHaveBeenCalledTimes(1);

    expect((await check({ forceRefresh: true })).requiresPlanSelection).toBe(true);
    expect((await check()).requiresPlanSelection).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(2);

    state.token = "tok-b";
    expect((await check()).allowed).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(3);
  });

  it("answers offline from the cache, or unavailable without one", async () => {
    const { check, state, fetchMock } = setup([ok({ allowed: true })]);
    state.online = false;
    expect(await check()).toMatchObject({ unavailable: true, allowed: false });
    state.online = true;
    const cached = await check();
    state.online = false;
    expect(await check({ forceRefresh: true })).toBe(cached);
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it("keeps an unavailable result until forced", async () => {
    const { check, fetchMock } = setup([new Response("", { status: 503 }), ok({ allowed: true })]);
    expect((await check()).unavailable).toBe(true);
    expect((await check()).unavailable).toBe(true);
    expect((await check({ forceRefresh: true })).allowed).toBe(true);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("forgets everything without a token", async () => {
    const { check, state, fetchMock } = setup([ok({ allowed: true }), ok({ allowed: false })]);
    await check();
    state.token = null;
    expect(await check()).toEqual({ allowed: false, requiresPlanSelection: false, unavailable: false, sessionInvalid: false });
    state.token = "tok-a";
    expect((await check()).allowed).toBe(false);
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  describe("time-out", () => {
    beforeEach(() => vi.useFakeTimers());

    it("aborts after 5000 ms and answers unavailable", async () => {
      const check = createAccessChecker({
        readToken: () => "tok",
        isOnline: () => true,
        timeoutMs: 5000,
        fetch: (_url, init) =>
          new Promise((_resolve, reject) => init?.signal?.addEventListener("abort", () => reject(new DOMException("aborted", "AbortError")))),
      });
      const pending = check();
      await vi.advanceTimersByTimeAsync(4999);
      let settled = false;
      void pending.then(() => (settled = true));
      await Promise.resolve();
      expect(settled).toBe(false);
      await vi.advanceTimersByTimeAsync(1);
      expect(await pending).toMatchObject({ unavailable: true });
    });
  });
});

describe("resolveDestination", () => {
  const result = (extra: Partial<AccessResult>) => async () => ({
    allowed: false,
    requiresPlanSelection: false,
    unavailable: false,
    sessionInvalid: false,
    ...extra,
  });

  it.each<[string | null, Partial<AccessResult>, string]>([
    [null, {}, "no-org"],
    ["", {}, "no-org"],
    ["org", { requiresPlanSelection: true }, "billing"],
    ["org", { allowed: true }, "workspace"],
    ["org", { unavailable: true }, "workspace"],
    ["org", { sessionInvalid: true }, "workspace"],
  ])("%j with %j -> %s", async (orgId, extra, expected) => {
    const check = vi.fn(result(extra));
    expect(await resolveDestination(orgId, check)).toBe(expected);
    if (orgId) expect(check).toHaveBeenCalledWith({ forceRefresh: true });
    else expect(check).not.toHaveBeenCalled();
  });
});
