import { decodeBlocks, isRecord, type WireFields as Fields } from "../api/wireValues";
import type { Attachment, Message, PollData, Reaction } from "./messageTypes";

/** A whole number from a number or its decimal text; anything else gives the fallback. */
function wholeNumber(value: unknown, fallback: number): number {
  if (typeof value === "number") return Number.isFinite(value) ? Math.trunc(value) : fallback;
  if (typeof value === "string" && /^\s*-?\d+\s*$/.test(value)) return Number(value);
  return fallback;
}

/** A number from a number or its decimal text (fractions allowed); else the fallback. */
function decimalNumber(value: unknown, fallback: number): number {
  if (typeof value === "number") return Number.isFinite(value) ? value : fallback;
  if (typeof value === "string" && /^\s*-?\d+(\.\d+)?\s*$/.test(value)) return Number(value);
  return fallback;
}

function text(value: unknown, fallback = ""): string {
  if (typeof value === "string") return value;
  if (typeof value === "number") return String(value);
  return fallback;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" || typeof value === "number" ? String(value) : null;
}

function flag(value: unknown): boolean {
  return value === true || value === 1;
}

/** Lists sometimes arrive as their JSON text; anything that is not a list reads as empty. */
function listOrJsonList(value: unknown): unknown[] {
  if (Array.isArray(value)) return value;
  if (typeof value !== "string") return [];
  try {
    const parsed: unknown = JSON.parse(value);
    return Array.isArray(parsed) ? parsed : [];
  } catch {
    return [];
  }
}

/** Recomputes `hasCurrentUser`, which is never taken from the service. */
export function withCurrentUser(reactions: readonly Reaction[], currentUserId: string | null): Reaction[] {
  return reactions.map((reaction) => ({
    ...reaction,
    hasCurrentUser: currentUserId ? reaction.userIds.includes(currentUserId) : false,
  }));
}

export function normaliseReaction(entry: unknown, currentUserId: string | null): Reaction | null {
  if (!isRecord(entry)) return null;
  const ids = entry.userIds ?? entry.user_ids;
  const userIds = Array.isArray(ids) ? ids.map((id) => text(id)).filter((id) => id !== "") : [];
  return {
    emoji: text(entry.emoji),
    count: wholeNumber(entry.count, 0),
    userIds,
    hasCurrentUser: currentUserId ? userIds.includes(currentUserId) : false,
  };
}

export function normaliseAttachment(entry: Fields, cdnBaseUrl: string): Attachment {
  const key = text(entry.key);
  const url = typeof entry.url === "string" && entry.url !== "" ? entry.url : `${cdnBaseUrl}/${key}`;
  const uploadedAt = entry.uploaded_at ?? entry.uploadedAt ?? entry.created_at;
  return {
    id: text(entry.id),
    key,
    url,
    name: text(entry.name),
    size: decimalNumber(entry.size, 0),
    contentType: text(entry.content_type ?? entry.contentType),
    bucket: textOrNull(entry.bucket),
    uploadedBy: textOrNull(entry.uploaded_by ?? entry.uploadedBy),
    uploadedAt: typeof uploadedAt === "string" || typeof uploadedAt === "number" ? uploadedAt : null,
    transcodedUrl: textOrNull(entry.transcoded_url ?? entry.transcodedUrl),
    transcodedContentType: textOrNull(entry.transcoded_content_type ?? entry.transcodedContentType),
    transcodeStatus: textOrNull(entry.transcode_status ?? entry.transcodeStatus),
    transcodeError: textOrNull(entry.transcode_error ?? entry.transcodeError),
  };
}

function sequenceNumber(wire: Fields): number | undefined {
  const seq =
    typeof wire.id === "number" && wire.id > 0
      ? wire.id
      : wholeNumber(wire.message_seq ?? wire.messageSeq, 0);
  return seq > 0 ? seq : undefined;
}

/** Turns a service message (snake case, loosely typed) into the client's record. */
export function normaliseMessage(wire: Fields, currentUserId: string | null, cdnBaseUrl: string): Message {
  const attachmentSource = wire.attachments_agg ?? wire.attachments;
  const message: Message = {
    id: text(wire.id),
    text: text(wire.text),
    userId: text(wire.user_id),
    timestamp: decimalNumber(wire.timestamp, 0),
    edited: flag(wire.edited),
    deleted: flag(wire.deleted),
    attachments: listOrJsonList(attachmentSource)
      .filter(isRecord)
      .map((entry) => normaliseAttachment(entry, cdnBaseUrl)),
    isBot: flag(wire.is_bot),
    botName: textOrNull(wire.bot_name ?? wire.botName),
    botAvatarUrl: textOrNull(wire.bot_avatar_url ?? wire.botAvatarUrl),
    reactions: listOrJsonList(wire.reactions_agg).flatMap((entry) => {
      const reaction = normaliseReaction(entry, currentUserId);
      return reaction ? [reaction] : [];
    }),
    threadCount: Math.max(0, wholeNumber(wire.thread_count, 0)),
    threadParticipantIds: listOrJsonList(wire.thread_participant_ids).map((id) => text(id)).filter((id) => id !== ""),
  };
  const seq = sequenceNumber(wire);
  if (seq !== undefined) message.messageSeq = seq;
  const blocks = decodeBlocks(wire.blocks);
  if (blocks.present) message.blocks = blocks.blocks;
  const pollData = wire.poll_data ?? wire.pollData;
  if (isRecord(pollData)) message.pollData = pollData as PollData;
  return message;
}
