import type { Channel } from "../api/chat/channels";
import type { ReadReceipt } from "../api/realtime/readReceipts";
import { latestSeqOf, type ReadMarks } from "./readMarks";

export { latestSeqOf };

type Wire = { readonly [key: string]: unknown };

function wholeNumber(value: unknown): number {
  const number = typeof value === "string" && /^\s*\d+\s*$/.test(value) ? Number(value) : value;
  return typeof number === "number" && Number.isInteger(number) && number > 0 ? number : 0;
}

/** A message's sequence number: an id that is a positive number is one; else its own field. */
export function messageSeqOf(message: Wire): number {
  if (typeof message.id === "number" && Number.isInteger(message.id) && message.id > 0) return message.id;
  return wholeNumber(message.message_seq) || wholeNumber(message.messageSeq);
}

function replaceChannel(channels: Channel[], channelId: string, change: (channel: Channel) => Channel): Channel[] {
  const index = channels.findIndex((channel) => channel.id === channelId);
  const current = channels[index];
  if (!current) return channels;
  const next = change(current);
  if (next === current) return channels;
  const copy = channels.slice();
  copy[index] = next;
  return copy;
}

/**
 * An unread count from the service. A count it computed before it saw this client's
 * receipt (its sequence number at or below the local mark) reads as nothing unread.
 */
export function applyUnreadUpdate(
  channels: Channel[],
  marks: ReadMarks,
  channelId: string,
  count: number,
  seq: number | null,
): Channel[] {
  return replaceChannel(channels, channelId, (channel) => {
    const latest = seq !== null && seq > 0 ? seq : latestSeqOf(channel);
    const mark = marks[channelId];
    const stale = mark !== undefined && latest > 0 && latest <= mark;
    const unread = stale ? 0 : count;
    const seqChanged = latest > 0 && channel.last_message_seq !== latest;
    if (!seqChanged && channel.unread_count === unread) return channel;
    return { ...channel, ...(latest > 0 ? { last_message_seq: latest } : {}), unread_count: unread };
  });
}

export interface NewMessageOutcome {
  channels: Channel[];
  /** Set when the message arrived in the open channel: mark and receipt go up to it. */
  read: { seq: number; receipt: ReadReceipt } | null;
}

/** A message arrived on the socket: the channel's latest-message fields follow it. */
export function applyNewMessage(
  channels: Channel[],
  openChannelId: string | null,
  channelId: string,
  message: Wire,
  now: number,
): NewMessageOutcome {
  const seq = messageSeqOf(message);
  const open = channelId === openChannelId;
  const timestamp = Number.parseInt(String(message.timestamp ?? ""), 10);
  const next = replaceChannel(channels, channelId, (channel) => ({
    ...channel,
    last_message_id: String(message.id),
    ...(typeof message.text === "string" ? { last_message_text: message.text } : {}),
    last_message_user_id: typeof message.user_id === "string" ? message.user_id : null,
    ...(Number.isFinite(timestamp) ? { last_message_timestamp: timestamp } : {}),
    ...(seq > 0 ? { last_message_seq: seq } : {}),
    ...(open ? { unread_count: 0 } : {}),
  }));
  return { channels: next, read: open && seq > 0 ? { seq, receipt: { timestamp: now, lastReadSeq: seq } } : null };
}

export interface OpenChannelRead {
  log: string;
  /** The mark rises to it when above 0. */
  seq: number;
  receipt: ReadReceipt;
  change: Partial<Channel>;
}

/**
 * The open channel shows unread messages: what reading it means. `highestLoaded` is the
 * highest sequence number among its loaded messages (0 when none is loaded yet).
 */
export function readOpenChannel(channel: Channel, highestLoaded: number, now: number): OpenChannelRead | null {
  const count = channel.unread_count ?? 0;
  if (count <= 0) return null;
  const seq = highestLoaded > 0 ? highestLoaded : latestSeqOf(channel);
  return {
    log: `[MainApp] Channel ${channel.name} has ${count} unread, marking as read`,
    seq,
    receipt: seq > 0 ? { timestamp: now, lastReadSeq: seq } : { timestamp: now },
    change: {
      last_read_at: new Date(now).toISOString(),
      ...(seq > 0 ? { last_read_seq: seq } : {}),
      unread_count: 0,
    },
  };
}

/**
 * Messages newer than the open channel's mark reached the screen without a count to
 * clear (a catch-up after the channel was read): they were read all the same, so the
 * mark follows them and the service hears of it.
 */
export function loadedBeyondMark(marks: ReadMarks, channelId: string, highestLoaded: number): number {
  return highestLoaded > (marks[channelId] ?? 0) ? highestLoaded : 0;
}
