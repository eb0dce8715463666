import { afterEach, describe, expect, it, vi } from "vitest";
import { buildUrl } from "../buildUrl";
import { createSearchEndpoints, parseSearchPage } from "./search";

afterEach(() => vi.unstubAllGlobals());

const wireHit = {
  kind: "thread_reply",
  id: "r1",
  messageId: "m1",
  threadId: "r1",
  postId: null,
  fileId: null,
  channelId: "c1",
  channelName: "general",
  isDm: false,
  authorId: "u1",
  authorName: "",
  createdAt: 1700000000000,
  title: null,
  snippet: "the budget",
  ranges: [[4, 10]],
};

describe("search answers", () => {
  it("reads hits and leaves out ones it cannot read", () => {
    const page = parseSearchPage({ results: [wireHit, { ...wireHit, kind: "poll" }, { id: "x" }], nextCursor: "abc" });
    expect(page.nextCursor).toBe("abc");
    expect(page.results).toEqual([
      expect.objectContaining({ kind: "thread_reply", id: "r1", messageId: "m1", threadId: "r1", authorName: null, ranges: [[4, 10]] }),
    ]);
  });

  it("fails on an answer without a result list", () => {
    expect(() => parseSearchPage({ error: "nope" })).toThrow();
  });

  it("sends the query, channel, limit and cursor to the workspace search", async () => {
    const fetchMock = vi.fn(async () => new Response(JSON.stringify({ results: [], nextCursor: null }), { status: 200 }));
    vi.stubGlobal("fetch", fetchMock);
    const api = createSearchEndpoints((...parts) => buildUrl("http://svc/chat", ...parts));
    await api.searchWorkspace({ token: "tok", q: "from:ada #1 & more", channelId: "c1", limit: 20, cursor: "cur" });
    const [url, init] = fetchMock.mock.calls[0] as unknown as [string, RequestInit];
    const sent = new URL(url);
    expect(sent.pathname).toBe("/chat/search");
    expect(Object.fromEntries(sent.searchParams)).toEqual({ q: "from:ada #1 & more", channelId: "c1", limit: "20", cursor: "cur" });
    expect(new Headers(init.headers).get("Authorization")).toBe("Bearer tok");
  });
});
