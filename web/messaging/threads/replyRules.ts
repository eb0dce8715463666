import { isRecord, type WireFields as Fields } from "../../api/wireValues";
import type { Attachment, Reaction } from "../messageTypes";
import { normaliseAttachment, normaliseReaction } from "../normalise";

/** A thread reply as the panel keeps it; client-only fields start with an underscore. */
export interface ThreadReply {
  id: string;
  parentMessageId: string;
  text: string;
  userId: string;
  timestamp: number;
  edited: boolean;
  deleted: boolean;
  attachments: Attachment[];
  reactions: Reaction[];
  author: ReplyAuthor | null;
  _optimistic?: boolean;
  _failed?: boolean;
  _error?: string;
  _attachmentIds?: string[];
}

export interface ReplyAuthor {
  id: string;
  firstName: string;
  lastName: string;
}

export const TEMP_THREAD_PREFIX = "temp-thread-";
export const THREAD_CACHE_MS = 15_000;
export const ECHO_MATCH_MS = 30_000;

function text(value: unknown): string {
  return typeof value === "string" || typeof value === "number" ? String(value) : "";
}

function timestampOf(value: unknown): number {
  if (typeof value === "number") return value;
  if (typeof value === "string" && /^\s*\d+(\.\d+)?\s*$/.test(value)) return Number(value);
  return 0;
}

function authorOf(value: unknown): ReplyAuthor | null {
  if (!isRecord(value)) return null;
  return {
    id: text(value.id),
    firstName: text(value.firstName ?? value.first_name),
    lastName: text(value.lastName ?? value.last_name),
  };
}

export function normaliseReply(wire: Fields, currentUserId: string | null, cdnBaseUrl: string): ThreadReply {
  return {
    id: text(wire.id),
    parentMessageId: text(wire.parent_message_id),
    text: text(wire.text),
    userId: text(wire.user_id),
    timestamp: timestampOf(wire.timestamp),
    edited: wire.edited === true,
    deleted: wire.deleted === true,
    attachments: Array.isArray(wire.attachments)
      ? wire.attachments.filter(isRecord).map((entry) => normaliseAttachment(entry, cdnBaseUrl))
      : [],
    reactions: Array.isArray(wire.reactions)
      ? wire.reactions.flatMap((entry) => {
          const reaction = normaliseReaction(entry, currentUserId);
          return reaction ? [reaction] : [];
        })
      : [],
    author: authorOf(wire.author),
  };
}

function confirmedCopy(reply: ThreadReply): ThreadReply {
  const { _optimistic: _o, _failed: _f, _error: _e, ...rest } = reply;
  return rest;
}

/** The send answered: drop the optimistic copy when the echo is already listed, else promote it. */
export function confirmReply(list: readonly ThreadReply[], tempId: string, confirmed: { id: string; timestamp: number }): ThreadReply[] {
  if (list.some((reply) => reply.id === confirmed.id)) return list.filter((reply) => reply.id !== tempId);
  return list.map((reply) =>
    reply.id === tempId ? { ...confirmedCopy(reply), id: confirmed.id, timestamp: confirmed.timestamp } : reply,
  );
}

/**
 * A "thread-added" echo: replaces the reply with its id, else the first optimistic reply by
 * the same user with the same text sent within 30 s either side, else it is appended.
 */
export function applyReplyAdded(list: readonly ThreadReply[], incoming: ThreadReply): ThreadReply[] {
  const byId = list.findIndex((reply) => reply.id === incoming.id);
  if (byId >= 0) return list.map((reply, i) => (i === byId ? confirmedCopy({ ...reply, ...incoming }) : reply));
  const match = list.findIndex(
    (reply) =>
      reply._optimistic === true &&
      reply.userId === incoming.userId &&
      reply.text === incoming.text &&
      Math.abs(reply.timestamp - incoming.timestamp) <= ECHO_MATCH_MS,
  );
  if (match < 0) return [...list, incoming];
  return list.map((reply, i) => {
    if (i !== match) return reply;
    const merged: ThreadReply = { ...incoming };
    if (incoming.attachments.length === 0) merged.attachments = reply.attachments;
    if (reply._attachmentIds) merged._attachmentIds = reply._attachmentIds;
    return merged;
  });
}

export function applyReplyEdited(list: readonly ThreadReply[], incoming: ThreadReply): ThreadReply[] {
  return list.map((reply) => (reply.id === incoming.id ? { ...reply, ...incoming } : reply));
}

export function needsFetch(entry: { fetchedAt: number } | undefined, now: number): boolean {
  return !entry || now - entry.fetchedAt > THREAD_CACHE_MS;
}

export function threadKey(channelId: string, parentId: string): string {
  return `${channelId}:${parentId}`;
}

export function replyCountLabel(count: number): string {
  return `${count} ${count === 1 ? "reply" : "replies"}`;
}
