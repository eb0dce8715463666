import { describe, expect, it } from "vitest";
import { parsePresenceBatch, parseServerFrame, resolveMessageUpdate } from "./serverMessages";

describe("parseServerFrame", () => {
  it.each([
    { name: "a non-record", value: [1, 2] },
    { name: "null", value: null },
    { name: "a record without type", value: { channelId: "c" } },
    { name: "an unknown type", value: { type: "typing-started", channelId: "c" } },
  ])("ignores $name", ({ value }) => {
    expect(parseServerFrame(value)).toEqual({ kind: "ignored" });
  });

  it("passes task events through whole, even unknown task types", () => {
    const event = { type: "task-card-moved", card: { id: "k" }, actorId: "u2", extra: [1] };
    expect(parseServerFrame(event)).toEqual({ kind: "task", event });
  });

  it("turns numeric ids into text and fills absent id lists", () => {
    const frame = parseServerFrame({
      type: "attachment-transcode-updated",
      channelId: 7,
      attachment: { id: "a1", transcodedUrl: "u" },
      messageIds: [41, "42"],
    });
    expect(frame).toEqual({
      kind: "known",
      message: {
        type: "attachment-transcode-updated",
        channelId: "7",
        attachment: { id: "a1", transcodedUrl: "u" },
        messageIds: ["41", "42"],
        threadReplyIds: [],
        parentMessageIds: [],
      },
    });
  });

  it("keeps every field of a passed-through record", () => {
    const frame = parseServerFrame({ type: "call-ended", channelId: "c", call: { id: "k", status: "ended", extra: 1 } });
    expect(frame).toEqual({
      kind: "known",
      message: { type: "call-ended", channelId: "c", call: { id: "k", status: "ended", extra: 1 } },
    });
  });

  it.each([
    { type: "unread-count-batch" },
    { type: "unread-count-batch", updates: [{ channelId: "c", unreadCount: "3" }] },
    { type: "message", channelId: "c", message: { text: "no id" } },
    { type: "reaction-toggled", channelId: "c", messageId: "m", reactions: "👍" },
    { type: "channel-deleted" },
  ])("rejects a known type with missing or mistyped fields: %j", (value) => {
    expect(() => parseServerFrame(value)).toThrow();
  });
});

describe("resolveMessageUpdate", () => {
  it.each([
    {
      name: "payload form wins",
      event: { payload: { messageId: 5, blocks: "[1]", pollData: { q: 1 } }, messageId: "top", blocks: [9] },
      expected: { messageId: "5", blocks: [1], pollData: { q: 1 } },
    },
    {
      name: "payload without a usable id falls back to the top level",
      event: { payload: { messageId: null, blocks: [1] }, messageId: "m2", blocks: [2] },
      expected: { messageId: "m2", blocks: [2] },
    },
    {
      name: "top-level form without poll data",
      event: { messageId: "m3", blocks: '{"a":1}' },
      expected: { messageId: "m3", blocks: { a: 1 } },
    },
    { name: "no usable id anywhere", event: { payload: {}, messageId: { id: 1 } }, expected: null },
  ])("$name", ({ event, expected }) => {
    expect(resolveMessageUpdate(event)).toEqual(expected);
  });

  it("leaves out blocks text that is not JSON and keeps the rest of the update", () => {
    expect(resolveMessageUpdate({ messageId: "m", blocks: "{nope", pollData: { options: [] } })).toEqual({
      messageId: "m",
      pollData: { options: [] },
    });
  });
});

describe("parsePresenceBatch", () => {
  it.each([
    { name: "users missing", value: { type: "presence-batch" }, expected: null },
    { name: "users not a list", value: { type: "presence-batch", users: { u1: "online" } }, expected: null },
    {
      name: "malformed entries dropped",
      value: { users: [{ userId: "u1", presence: "online", lastSeenAt: 5 }, { presence: "online" }, "x"] },
      expected: { users: [{ userId: "u1", presence: "online", lastSeenAt: 5 }], dropped: 2 },
    },
    {
      name: "a presence that is not text reads as unknown",
      value: { users: [{ userId: "u2" }, { userId: 7, presence: 1 }, { userId: "u3", presence: null }] },
      expected: {
        users: [
          { userId: "u2", presence: "unknown" },
          { userId: "7", presence: "unknown" },
          { userId: "u3", presence: "unknown" },
        ],
        dropped: 0,
      },
    },
  ])("$name", ({ value, expected }) => {
    expect(parsePresenceBatch(value)).toEqual(expected);
  });
});
