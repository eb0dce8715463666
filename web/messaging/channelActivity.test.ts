import { describe, expect, it } from "vitest";
import { sameApartFromActivity, sameConversationProps } from "./channelActivity";

const channel = { id: "c1", name: "general", is_dm: false, unread_count: 2, last_message_id: "m1", last_message_text: "hi" };

describe("sameApartFromActivity", () => {
  it.each([
    { case: "the same record", next: channel, same: true },
    { case: "a new message and a read mark", next: { ...channel, unread_count: 0, last_message_id: "m2", last_message_text: "yo", last_message_seq: 9 }, same: true },
    { case: "a rename", next: { ...channel, name: "news" }, same: false },
    { case: "a field it did not have", next: { ...channel, description: "All hands" }, same: false },
    { case: "a field dropped", next: { id: "c1", name: "general", unread_count: 2 }, same: false },
  ])("$case → $same", ({ next, same }) => {
    expect(sameApartFromActivity(channel, next)).toBe(same);
  });
});

describe("sameConversationProps", () => {
  const send = () => undefined;
  it("compares the other props by identity and the channel apart from its activity", () => {
    const base = { channel, loading: false, send };
    expect(sameConversationProps(base, { ...base, channel: { ...channel, last_message_id: "m3" } })).toBe(true);
    expect(sameConversationProps(base, { ...base, loading: true })).toBe(false);
    expect(sameConversationProps(base, { ...base, send: () => undefined })).toBe(false);
    expect(sameConversationProps(base, { ...base, channel: { ...channel, id: "c2" } })).toBe(false);
  });
});
