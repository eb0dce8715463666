// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMessageOperationEndpoints } from "./messageOperations";
import { buildUrl, type UrlPart } from "../buildUrl";
import { makeToken } from "../../test/tokens";

const stored = makeToken({ sub: "u1", orgId: "o1", exp: Math.floor(Date.now() / 1000) + 3600 });

const log = { log: vi.fn() };
const api = createMessageOperationEndpoints((...parts: UrlPart[]) => buildUrl("https://chat.test/api", ...parts), log);

function stubFetch(status: number, body: unknown) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => Response.json(body, { status }));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

beforeEach(() => localStorage.setItem("token", stored));
afterEach(() => {
  vi.unstubAllGlobals();
  localStorage.clear();
  log.log.mockClear();
});

describe("message operation endpoints", () => {
  it.each([
    ["edit", () => api.editMessage({ channelId: "c", messageId: "m", text: "<p>x</p>" }), "POST", "/channels/c/messages/m/edit", "Failed to edit message", { text: "<p>x</p>" }],
    ["delete", () => api.deleteMessage({ channelId: "c", messageId: "m" }), "DELETE", "/channels/c/messages/m", "Failed to delete message", undefined],
    ["react", () => api.toggleReaction({ channelId: "c", messageId: "m", emoji: "👍", op: "add" }), "POST", "/channels/c/reactions", "Failed to toggle reaction", { messageId: "m", emoji: "👍", op: "add" }],
    ["reactions", () => api.fetchMessageReactions({ token: "t", channelId: "c", messageId: "m" }), "GET", "/channels/c/messages/m/reactions", "Failed to fetch reactions", undefined],
    ["threads", () => api.fetchThreads({ token: "t", channelId: "c", parentMessageId: "p" }), "GET", "/channels/c/messages/p/threads", "Failed to fetch threads", undefined],
    ["reply", () => api.addThreadReply({ channelId: "c", parentMessageId: "p", text: "x" }), "POST", "/channels/c/threads", "Failed to send thread reply", { parentMessageId: "p", text: "x" }],
    ["edit reply", () => api.editThreadReply({ channelId: "c", threadId: "r", text: "y" }), "POST", "/channels/c/threads/r/edit", "Failed to edit thread reply", { text: "y" }],
    ["delete reply", () => api.deleteThreadReply({ channelId: "c", threadId: "r" }), "DELETE", "/channels/c/threads/r", "Failed to delete thread reply", undefined],
    ["channel pins", () => api.fetchChannelPins({ token: "t", channelId: "c" }), "GET", "/channels/c/pins", "Failed to fetch pins", undefined],
    ["all pins", () => api.fetchAllPins("t"), "GET", "/pins", "Request failed", undefined],
    ["pin", () => api.pinMessage({ channelId: "c", messageId: "m" }), "POST", "/channels/c/pins", "Failed to pin message", { messageId: "m" }],
    ["unpin", () => api.unpinMessage({ channelId: "c", messageId: "m" }), "DELETE", "/channels/c/pins/m", "Failed to unpin message", undefined],
    ["channel bookmarks", () => api.fetchChannelBookmarks({ token: "t", channelId: "c" }), "GET", "/channels/c/bookmarks", "Failed to load bookmarks", undefined],
    ["all bookmarks", () => api.fetchAllBookmarks("t"), "GET", "/bookmarks", "Failed to load bookmarks", undefined],
    ["bookmark", () => api.addBookmark({ token: "t", channelId: "c", messageId: "m" }), "POST", "/bookmarks", "Failed to add bookmark", { channelId: "c", messageId: "m" }],
    ["remove bookmark", () => api.deleteBookmark({ token: "t", bookmarkId: "b" }), "DELETE", "/bookmarks/b", "Failed to remove bookmark", undefined],
    ["vote", () => api.votePoll({ token: "t", messageId: "m", actionId: "poll_vote_a", value: "a" }), "POST", "/polls/vote", "Failed to vote in poll", { messageId: "m", actionId: "poll_vote_a", value: "a" }],
  ])("%s: address, method, body and fallback error", async (_name, call, method, path, fallback, body) => {
    const fetchMock = stubFetch(200, { id: "r", reactions: [], threads: [], pins: [], messageIds: [], bookmarks: [] });
    await call();
    const [url, init] = fetchMock.mock.calls[0] ?? [];
    expect(url).toBe(`https://chat.test/api${path}`);
    expect(init?.method).toBe(method);
    expect(init?.body === undefined ? undefined : JSON.parse(String(init.body))).toEqual(body);
    expect(new Headers(init?.headers).get("Authorization")).toBeOneOf(["Bearer t", `Bearer ${stored}`]);
    stubFetch(500, "<html>");
    await expect(call()).rejects.toEqual(expect.objectContaining({ message: fallback, status: 500 }));
  });

  it("message-level requests read the stored token and refuse without one", async () => {
    const fetchMock = stubFetch(200, {});
    await api.pinMessage({ channelId: "c", messageId: "0123456789" });
    expect(new Headers(fetchMock.mock.calls[0]?.[1]?.headers).get("Authorization")).toBe(`Bearer ${stored}`);
    expect(log.log).toHaveBeenCalledWith("[pinMessage] Pinning message:", "01234567");
    expect(log.log).toHaveBeenCalledWith("[pinMessage] Message pinned successfully");
    localStorage.removeItem("token");
    await expect(api.editMessage({ channelId: "c", messageId: "m", text: "x" })).rejects.toThrow("No auth token found");
    expect(fetchMock).toHaveBeenCalledTimes(1);
  });

  it("a vote answer passes on only the parts present", async () => {
    stubFetch(200, { pollData: { options: [] } });
    await expect(api.votePoll({ token: "t", messageId: "m", actionId: "poll_vote_a", value: "a" })).resolves.toEqual({ pollData: { options: [] } });
  });
});
