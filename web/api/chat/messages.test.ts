import { afterEach, describe, expect, it, vi } from "vitest";
import { createChatApiClient } from "../chatApiClient";
import { CorvaneApiError } from "../request";

const api = createChatApiClient("https://chat.test/api");

function stubFetch(status: number, body: unknown) {
  const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => Response.json(body, { status }));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

afterEach(() => vi.unstubAllGlobals());

describe("message and presence endpoints", () => {
  it.each([
    [
      "bootstrap",
      () => api.fetchChannelBootstrap({ token: "t", channelId: "c 1" }),
      "GET",
      "https://chat.test/api/channels/c%201/bootstrap",
      "Failed to bootstrap channel",
    ],
    [
      "older page before a sequence number",
      () => api.fetchOlderChannelMessages({ token: "t", channelId: "c1", beforeSeq: 40 }),
      "GET",
      "https://chat.test/api/channels/c1/messages/paginated?beforeSeq=40&limit=50",
      "Failed to load older messages",
    ],
    [
      "older page before a message id",
      () => api.fetchOlderChannelMessages({ token: "t", channelId: "c1", beforeId: "m9", beforeSeq: 40, limit: 20 }),
      "GET",
      "https://chat.test/api/channels/c1/messages/paginated?beforeId=m9&limit=20",
      "Failed to load older messages",
    ],
    [
      "catch-up",
      () => api.fetchChannelMessagesAfterSeq({ token: "t", channelId: "c1", afterSeq: 7 }),
      "GET",
      "https://chat.test/api/channels/c1/messages/paginated?afterSeq=7&limit=100",
      "Failed to catch up channel messages",
    ],
    ["send", () => api.addMessage({ token: "t", channelId: "c1", text: "<p>x</p>" }), "POST", "https://chat.test/api/channels/c1/messages", "Failed to send message"],
    ["presence", () => api.queryPresence({ token: "t", userIds: ["a"] }), "POST", "https://chat.test/api/presence/query", "Failed to load presence"],
  ])("%s: address, method and fallback error", async (_name, call, method, url, fallback) => {
    const fetchMock = stubFetch(200, { messages: [], message: { id: 1 }, users: [] });
    await call();
    expect(fetchMock.mock.calls[0]?.[0]).toBe(url);
    expect(fetchMock.mock.calls[0]?.[1]?.method).toBe(method);
    stubFetch(500, "<html>");
    await expect(call()).rejects.toEqual(expect.objectContaining({ name: "CorvaneApiError", message: fallback, status: 500 }));
  });

  it("reads bootstrap defaults and sends attachment ids only when there are some", async () => {
    stubFetch(200, { messages: [{ id: 5, text: "x" }] });
    await expect(api.fetchChannelBootstrap({ token: "t", channelId: "c1" })).resolves.toEqual({
      messages: [{ id: 5, text: "x" }],
      hasMore: false,
      latestSeq: null,
      oldestSeq: null,
    });
    const fetchMock = stubFetch(200, { message: { id: "m1" } });
    await api.addMessage({ token: "t", channelId: "c1", text: "x", attachmentIds: [] });
    await api.addMessage({ token: "t", channelId: "c1", text: "x", attachmentIds: ["f1"] });
    expect(fetchMock.mock.calls.map((call) => call[1]?.body)).toEqual(['{"text":"x"}', '{"text":"x","attachmentIds":["f1"]}']);
  });

  it("refuses a page holding a record without an id, and reads a missing list as empty", async () => {
    stubFetch(200, { messages: [{ id: 1 }, { text: "no id" }], hasMore: true });
    await expect(api.fetchOlderChannelMessages({ token: "t", channelId: "c1", beforeSeq: 9 })).rejects.toThrow();
    stubFetch(200, { hasMore: true });
    await expect(api.fetchOlderChannelMessages({ token: "t", channelId: "c1", beforeSeq: 9 })).resolves.toMatchObject({ messages: [], hasMore: true });
  });

  it("keeps the service's error text", async () => {
    stubFetch(403, { error: "Not a member of this channel" });
    const failure = api.fetchChannelBootstrap({ token: "t", channelId: "c1" });
    await expect(failure).rejects.toBeInstanceOf(CorvaneApiError);
    await expect(failure).rejects.toMatchObject({ message: "Not a member of this channel", status: 403 });
  });
});
