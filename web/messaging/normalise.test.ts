import { describe, expect, it } from "vitest";
import { normaliseMessage } from "./normalise";
import type { Message } from "./messageTypes";

const CDN = "https://cdn.test";
const ME = "me";

describe("normaliseMessage", () => {
  const cases: Array<[string, { [key: string]: unknown }, Partial<Message> | ((m: Message) => void)]> = [
    ["numeric id becomes text and wins as sequence number", { id: 57, message_seq: 3 }, { id: "57", messageSeq: 57 }],
    ["text id takes message_seq", { id: "abc", message_seq: 9 }, { id: "abc", messageSeq: 9 }],
    ["camel-case messageSeq as decimal text", { id: "abc", messageSeq: "12" }, { messageSeq: 12 }],
    ["unparseable sequence leaves it absent", { id: "abc", message_seq: "twelve" }, (m) => expect(m).not.toHaveProperty("messageSeq")],
    ["zero id and zero sequence leave it absent", { id: 0, message_seq: 0 }, (m) => expect(m).not.toHaveProperty("messageSeq")],
    ["timestamp as decimal text", { id: "a", timestamp: "1700000000123" }, { timestamp: 1_700_000_000_123 }],
    ["timestamp of another type is 0", { id: "a", timestamp: "2024-03-05T00:00:00Z" }, { timestamp: 0 }],
    ["absent flags are false", { id: "a" }, { edited: false, deleted: false, isBot: false }],
    ["bot fields from either spelling", { id: "a", is_bot: true, botName: "GitHub", bot_avatar_url: "x.png" }, { isBot: true, botName: "GitHub", botAvatarUrl: "x.png" }],
    ["blocks as JSON text are parsed", { id: "a", blocks: '[{"type":"divider"}]' }, { blocks: [{ type: "divider" }] }],
    ["blocks that do not parse are dropped", { id: "a", blocks: "[{" }, (m) => expect(m).not.toHaveProperty("blocks")],
    ["poll data from snake case", { id: "a", poll_data: { question: "Q", options: [] } }, { pollData: { question: "Q", options: [] } }],
    [
      "reactions as JSON text, counts as text, current user marked",
      { id: "a", reactions_agg: '[{"emoji":"👍","count":"2","user_ids":["me","x"]},{"emoji":"🎉","count":1,"userIds":["x"]}]' },
      { reactions: [
        { emoji: "👍", count: 2, userIds: ["me", "x"], hasCurrentUser: true },
        { emoji: "🎉", count: 1, userIds: ["x"], hasCurrentUser: false },
      ] },
    ],
    ["reactions that are neither list nor list text are empty", { id: "a", reactions_agg: '{"emoji":"👍"}' }, { reactions: [] }],
    ["thread fields from text forms", { id: "a", thread_count: "3", thread_participant_ids: '["x","y"]' }, { threadCount: 3, threadParticipantIds: ["x", "y"] }],
  ];

  it.each(cases)("%s", (_name, fields, expected) => {
    const message = normaliseMessage({ text: "<p>x</p>", user_id: "u1", timestamp: 1, ...fields }, ME, CDN);
    if (typeof expected === "function") expected(message);
    else expect(message).toMatchObject(expected);
  });

  it("builds attachments from attachments_agg, addressing keys without a url through the CDN", () => {
    const message = normaliseMessage(
      {
        id: "a",
        attachments: [{ id: "ignored" }],
        attachments_agg: JSON.stringify([
          { id: 1, key: "k/1.png", name: "1.png", size: 10, content_type: "image/png", created_at: "2024-01-01", transcode_status: "done" },
          { id: "2", key: "k/2", url: "https://elsewhere/2", contentType: "audio/wav", uploadedBy: "u9", transcodedUrl: "https://t/2.mp3" },
        ]),
      },
      ME,
      CDN,
    );
    expect(message.attachments).toEqual([
      expect.objectContaining({ id: "1", url: "https://cdn.test/k/1.png", contentType: "image/png", uploadedAt: "2024-01-01", transcodeStatus: "done", transcodedUrl: null }),
      expect.objectContaining({ id: "2", url: "https://elsewhere/2", contentType: "audio/wav", uploadedBy: "u9", transcodedUrl: "https://t/2.mp3", transcodeError: null }),
    ]);
  });

  it("falls back to attachments when attachments_agg is absent", () => {
    const message = normaliseMessage({ id: "a", attachments: [{ id: "x", key: "k", url: "u" }] }, ME, CDN);
    expect(message.attachments.map((attachment) => attachment.id)).toEqual(["x"]);
  });

  it("marks no reaction as the current user's when nobody is signed in", () => {
    const message = normaliseMessage({ id: "a", reactions_agg: [{ emoji: "👍", count: 1, userIds: ["me"] }] }, null, CDN);
    expect(message.reactions[0]?.hasCurrentUser).toBe(false);
  });
});
