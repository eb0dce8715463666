import { describe, expect, it } from "vitest";
import type { Channel } from "../api/chat/channels";
import {
  applyNewMessage,
  applyUnreadUpdate,
  latestSeqOf,
  loadedBeyondMark,
  messageSeqOf,
  readOpenChannel,
} from "./unreadState";

const channel = (fields: Partial<Channel> = {}): Channel => ({ id: "c1", name: "random", ...fields });
const NOW = Date.UTC(2026, 0, 2, 3, 4, 5);

describe("unread state", () => {
  it.each([
    ["a number", { last_message_id: 57 }, 57],
    ["decimal text", { last_message_id: "57" }, 57],
    ["a UUID, whose first digit is no sequence number", { last_message_id: "3f2a9c1e-0000-4000-8000-000000000000", last_message_seq: 8 }, 8],
    ["zero, then the sequence field", { last_message_id: 0, last_message_seq: 6 }, 6],
    ["nothing", {}, 0],
  ])("latest sequence number from %s", (_name, fields, expected) => {
    expect(latestSeqOf(channel(fields))).toBe(expected);
  });

  it.each([
    ["a positive numeric id", { id: 12, message_seq: 3 }, 12],
    ["a text id with message_seq", { id: "m-1", message_seq: 7 }, 7],
    ["a text id with messageSeq as text", { id: "m-1", messageSeq: "9" }, 9],
    ["nothing usable", { id: "m-1" }, 0],
  ])("a message's sequence number from %s", (_name, message, expected) => {
    expect(messageSeqOf(message)).toBe(expected);
  });

  it.each([
    ["at or below the mark: stale", { last_message_seq: 10 }, { c1: 42 }, 3, 40, { unread_count: 0, last_message_seq: 40 }],
    ["above the mark", { last_message_seq: 10 }, { c1: 42 }, 3, 43, { unread_count: 3, last_message_seq: 43 }],
    ["no sequence number, latest at the mark", { last_message_seq: 42 }, { c1: 42 }, 3, null, { unread_count: 0, last_message_seq: 42 }],
    ["no sequence number, latest above the mark", { last_message_seq: 44 }, { c1: 42 }, 2, 0, { unread_count: 2 }],
    ["no mark", {}, {}, 5, 40, { unread_count: 5, last_message_seq: 40 }],
    ["no sequence number anywhere", {}, { c1: 42 }, 1, null, { unread_count: 1 }],
  ])("an unread update %s", (_name, fields, marks, count, seq, expected) => {
    const [updated] = applyUnreadUpdate([channel(fields)], marks, "c1", count, seq);
    expect(updated).toMatchObject(expected);
  });

  it("leaves the list alone for a channel it does not hold", () => {
    const channels = [channel({ unread_count: 1 })];
    expect(applyUnreadUpdate(channels, {}, "other", 4, 9)).toBe(channels);
  });

  it.each([
    ["the open channel", "c1", { unread_count: 0 }, { seq: 12, receipt: { timestamp: NOW, lastReadSeq: 12 } }],
    ["another channel", "c2", { unread_count: 4 }, null],
  ])("a new message in %s", (_name, open, count, read) => {
    const message = { id: 12, text: "Hello", user_id: "u2", timestamp: "1767000000000" };
    const outcome = applyNewMessage([channel({ unread_count: 4, last_message_seq: 11 })], open, "c1", message, NOW);
    expect(outcome.read).toEqual(read);
    expect(outcome.channels[0]).toMatchObject({
      ...count,
      last_message_id: "12",
      last_message_seq: 12,
      last_message_text: "Hello",
      last_message_user_id: "u2",
      last_message_timestamp: 1767000000000,
    });
  });

  it("keeps the latest-message fields a message does not carry", () => {
    const before = channel({ last_message_seq: 11, last_message_text: "Earlier", last_message_timestamp: 5 });
    const { channels, read } = applyNewMessage([before], "c1", "c1", { id: "m-uuid", user_id: "u2" }, NOW);
    expect(read).toBeNull();
    expect(channels[0]).toMatchObject({ last_message_id: "m-uuid", last_message_seq: 11, last_message_text: "Earlier", last_message_timestamp: 5 });
  });

  it.each([
    ["up to the highest loaded message", { unread_count: 2, last_message_seq: 30 }, 28, 28, { timestamp: NOW, lastReadSeq: 28 }],
    ["before any message loaded: up to the latest", { unread_count: 2, last_message_seq: 30 }, 0, 30, { timestamp: NOW, lastReadSeq: 30 }],
    ["with no sequence number known: the time alone", { unread_count: 2 }, 0, 0, { timestamp: NOW }],
  ])("reading the open channel %s", (_name, fields, loaded, seq, receipt) => {
    const read = readOpenChannel(channel({ ...fields, last_read_seq: 3 }), loaded, NOW);
    expect(read).toEqual({
      log: "[MainApp] Channel random has 2 unread, marking as read",
      seq,
      receipt,
      change: { last_read_at: "2026-01-02T03:04:05.000Z", unread_count: 0, ...(seq > 0 ? { last_read_seq: seq } : {}) },
    });
  });

  it("has nothing to read in a channel without unread messages", () => {
    expect(readOpenChannel(channel({ unread_count: 0, last_message_seq: 9 }), 9, NOW)).toBeNull();
  });

  it.each([
    ["loaded above the mark", { c1: 10 }, 13, 13],
    ["loaded up to the mark", { c1: 13 }, 13, 0],
    ["no mark yet", {}, 4, 4],
    ["nothing loaded", { c1: 2 }, 0, 0],
  ])("messages %s", (_name, marks, loaded, expected) => {
    expect(loadedBeyondMark(marks, "c1", loaded)).toBe(expected);
  });
});
