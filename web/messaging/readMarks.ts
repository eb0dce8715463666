import type { Channel } from "../api/chat/channels";

/** Per channel, the highest sequence number this client has marked read; a mark only rises. */
export type ReadMarks = Readonly<Record<string, number>>;

export function raiseReadMark(marks: ReadMarks, channelId: string, seq: number): ReadMarks {
  if (!(seq > 0) || (marks[channelId] ?? 0) >= seq) return marks;
  return { ...marks, [channelId]: seq };
}

function positiveInteger(value: unknown): number {
  const number = typeof value === "string" && /^\s*\d+\s*$/.test(value) ? Number(value) : value;
  return typeof number === "number" && Number.isInteger(number) && number > 0 ? number : 0;
}

/** A channel's latest sequence number: its last message id when that is a positive integer, else `last_message_seq`. */
export function latestSeqOf(channel: Channel): number {
  return positiveInteger(channel.last_message_id) || positiveInteger(channel.last_message_seq);
}

/**
 * A count the service computed before it saw this client's read receipt must
 * not come back: a channel read up to its latest message shows nothing unread.
 */
export function applyReadMarks(channels: readonly Channel[], marks: ReadMarks): Channel[] {
  return channels.map((channel) => {
    const mark = marks[channel.id];
    const latest = latestSeqOf(channel);
    if (mark === undefined || latest === 0 || latest > mark || !channel.unread_count) return channel;
    return { ...channel, unread_count: 0, last_read_seq: Math.max(channel.last_read_seq ?? 0, mark) };
  });
}
