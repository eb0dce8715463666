import { describe, expect, it } from "vitest";
import { createMessageStoreHandler } from "./realtimeEffects";
import { bootstrapAnswer, createTestStore } from "./testApi";
import { wire } from "./testMessages";

async function setup() {
  const harness = createTestStore();
  harness.api.fetchChannelBootstrap.mockResolvedValueOnce(
    bootstrapAnswer([
      wire(1, {
        attachments: [
          { id: "a1", key: "k1", content_type: "audio/webm", transcode_status: "pending", transcoded_url: null },
          { id: "a2", key: "k2" },
        ],
      }),
      wire(2, { attachments: [{ id: "a1", key: "k1", transcode_status: "pending" }] }),
    ]),
  );
  await harness.store.bootstrap("c1", "tok", "me");
  return { ...harness, handler: createMessageStoreHandler(harness.store) };
}

describe("realtime message events", () => {
  it("ignore events for channels that are not open", async () => {
    const { store, handler } = await setup();
    const before = store.snapshot;
    handler.message("c2", wire(9));
    handler.messageEdited("c2", { id: "1", text: "x" });
    handler.messageDeleted("c2", "1");
    handler.threadAdded("c2", { parent_message_id: 1, user_id: "x" });
    handler.reactionToggled("c2", "1", [{ emoji: "👍", count: 1, userIds: ["x"] }]);
    expect(store.snapshot).toBe(before);
  });

  it("apply edits, deletions, thread replies and reactions to the open channel", async () => {
    const { store, handler } = await setup();
    handler.message("c1", wire(3));
    handler.messageEdited("c1", { id: "1", text: "<p>new</p>" });
    handler.messageDeleted("c1", "2");
    handler.threadAdded("c1", { parent_message_id: 1, user_id: 7 });
    handler.threadAdded("c1", { user_id: "x" });
    handler.reactionToggled("c1", "3", [{ emoji: "👍", count: "2", userIds: ["me"] }, { emoji: "🎉", count: 1 }]);
    expect(store.snapshot.messageOrder).toEqual(["1", "3"]);
    expect(store.snapshot.messages.get("1")).toMatchObject({ text: "<p>new</p>", edited: true, threadCount: 1, threadParticipantIds: ["7"] });
    expect(store.snapshot.messages.get("3")?.reactions).toEqual([
      { emoji: "👍", count: 0, userIds: ["me"], hasCurrentUser: true },
      { emoji: "🎉", count: 1, userIds: [], hasCurrentUser: false },
    ]);
  });

  it("updates blocks and copies poll data without a channel check", async () => {
    const { store, handler } = await setup();
    const options = [{ id: "o1", votes: [] }];
    handler.messageUpdated({ messageId: "1", blocks: [{ type: "divider" }], pollData: { question: "Q", options } });
    const message = store.snapshot.messages.get("1");
    expect(message?.blocks).toEqual([{ type: "divider" }]);
    expect(message?.pollData).toEqual({ question: "Q", options });
    expect(message?.pollData?.options).not.toBe(options);
  });

  it("updates transcoded attachments of the named messages, or of every message holding the attachment", async () => {
    const { store, handler } = await setup();
    const event = { id: "a1", transcodedUrl: "https://t/a1.mp3", transcode_status: "done", transcodeStatus: "ready" };
    handler.attachmentTranscodeUpdated({ channelId: "c1", attachment: event, messageIds: ["2"], threadReplyIds: [], parentMessageIds: [] });
    expect(store.snapshot.messages.get("1")?.attachments[0]?.transcodeStatus).toBe("pending");
    expect(store.snapshot.messages.get("2")?.attachments[0]).toMatchObject({ transcodedUrl: "https://t/a1.mp3", transcodeStatus: "ready" });
    handler.attachmentTranscodeUpdated({ channelId: "c1", attachment: { id: "a1", transcode_error: "bad" }, messageIds: [], threadReplyIds: [], parentMessageIds: [] });
    const first = store.snapshot.messages.get("1")?.attachments;
    expect(first?.[0]).toMatchObject({ transcodeError: "bad", transcodeStatus: "pending", contentType: "audio/webm" });
    expect(first?.[1]?.transcodeError).toBeNull();
    expect(store.snapshot.messages.get("2")?.attachments[0]).toMatchObject({ transcodeError: "bad", transcodeStatus: "ready" });
  });
});
