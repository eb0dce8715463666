import type { MessageStoreHandler } from "../api/realtime";
import { isRecord, type WireFields as Fields } from "../api/wireValues";
import type { Attachment, PollData, Reaction } from "./messageTypes";
import type { ChannelStore } from "./channelStore";

function asText(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

function serverTimestamp(value: unknown): number {
  if (typeof value === "number") return value;
  const parsed = typeof value === "string" ? Number(value) : Number.NaN;
  return Number.isFinite(parsed) ? parsed : 0;
}

const TRANSCODE_FIELDS = [
  ["transcodedUrl", "transcoded_url"],
  ["transcodedContentType", "transcoded_content_type"],
  ["transcodeStatus", "transcode_status"],
  ["transcodeError", "transcode_error"],
] as const;

/** The event's transcode fields win where it has them (camel case before snake case). */
export function applyTranscodeUpdate(attachment: Attachment, event: Fields): Attachment {
  const updated = { ...attachment };
  for (const [camel, snake] of TRANSCODE_FIELDS) {
    const value = event[camel] !== undefined ? event[camel] : event[snake];
    if (value !== undefined) updated[camel] = value === null ? null : asText(value);
  }
  return updated;
}

function reactionsFromEvent(entries: readonly unknown[]): Reaction[] {
  return entries.filter(isRecord).map((entry) => ({
    emoji: asText(entry.emoji),
    count: typeof entry.count === "number" ? entry.count : 0,
    userIds: Array.isArray(entry.userIds) ? entry.userIds.map(asText) : [],
    hasCurrentUser: false, // recomputed by the store
  }));
}

/** What each realtime message event does to the open channel of the store. */
export function createMessageStoreHandler(store: ChannelStore): MessageStoreHandler {
  const isOpen = (channelId: string) => store.snapshot.channelId === channelId;
  return {
    message(channelId, wire) {
      if (!isOpen(channelId) || store.snapshot.messages.has(String(wire.id))) return;
      const record = store.normalise(wire);
      store.upsertMessageReplacingOptimisticMatch(record, {
        userId: asText(wire.user_id),
        text: asText(wire.text),
        serverTimestamp: serverTimestamp(wire.timestamp),
      });
    },
    messageEdited(channelId, wire) {
      if (isOpen(channelId)) store.updateMessage(wire.id, { text: asText(wire.text), edited: true });
    },
    messageUpdated(update) {
      const partial: { blocks?: unknown; pollData?: PollData } = {};
      if ("blocks" in update) partial.blocks = update.blocks;
      if (isRecord(update.pollData)) {
        const options = update.pollData.options;
        partial.pollData = Array.isArray(options) ? { ...update.pollData, options: [...options] } : { ...update.pollData };
      }
      store.updateMessage(update.messageId, partial);
    },
    messageDeleted(channelId, messageId) {
      if (isOpen(channelId)) store.deleteMessage(messageId);
    },
    threadAdded(channelId, thread) {
      const parent = thread.parent_message_id;
      if (!isOpen(channelId) || parent === undefined || parent === null || parent === "") return;
      store.incrementThreadCount(asText(parent), asText(thread.user_id));
    },
    reactionToggled(channelId, messageId, reactions) {
      if (isOpen(channelId)) store.setReactions(messageId, reactionsFromEvent(reactions));
    },
    attachmentTranscodeUpdated({ channelId, attachment, messageIds }) {
      if (!isOpen(channelId)) return;
      const attachmentId = asText(attachment.id);
      const targets =
        messageIds.length > 0
          ? messageIds
          : [...store.snapshot.messages.values()]
              .filter((message) => message.attachments.some((entry) => entry.id === attachmentId))
              .map((message) => message.id);
      for (const id of targets) {
        const message = store.snapshot.messages.get(id);
        const attachments = message?.attachments.map((entry) =>
          entry.id === attachmentId ? applyTranscodeUpdate(entry, attachment) : entry,
        );
        store.updateMessage(id, attachments ? { attachments } : {});
      }
    },
  };
}
