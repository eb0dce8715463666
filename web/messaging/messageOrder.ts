import type { Message } from "./messageTypes";

type Sortable = Pick<Message, "id" | "timestamp" | "messageSeq">;

// One collator for every comparison: creating one per call dominates large sorts.
const idCollator = new Intl.Collator();

/** Sequence number first (when both have one), then time, then id as text. */
export function compareMessages(a: Sortable, b: Sortable): number {
  if (a.messageSeq !== undefined && b.messageSeq !== undefined && a.messageSeq !== b.messageSeq) {
    return a.messageSeq - b.messageSeq;
  }
  if (a.timestamp !== b.timestamp) return a.timestamp - b.timestamp;
  return idCollator.compare(a.id, b.id);
}

export type MessageMap = ReadonlyMap<string, Message>;

/** The full order of a map's ids; used when many records change at once. */
export function sortedOrder(messages: MessageMap): string[] {
  return [...messages.values()].sort(compareMessages).map((message) => message.id);
}

/**
 * Moves or adds one id into an order that is already sorted: it goes before the first
 * message that sorts after it. Binary search keeps a single insert logarithmic in
 * comparisons; only the array splice is linear.
 */
export function insertInOrder(order: readonly string[], id: string, messages: MessageMap): string[] {
  const message = messages.get(id);
  const next = order.slice();
  const present = next.indexOf(id);
  if (present !== -1) next.splice(present, 1);
  if (!message) return next;
  let low = 0;
  let high = next.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    const other = messages.get(next[middle] as string);
    if (other && compareMessages(other, message) <= 0) low = middle + 1;
    else high = middle;
  }
  next.splice(low, 0, id);
  return next;
}

/** The highest sequence number among the messages, or 0 when none has one. */
export function highestSeq(messages: Iterable<Message>): number {
  let highest = 0;
  for (const message of messages) {
    if (message.messageSeq !== undefined && message.messageSeq > highest) highest = message.messageSeq;
  }
  return highest;
}

/** The lowest positive sequence number with its message, or null when none has one. */
export function lowestSeqMessage(messages: Iterable<Message>): Message | null {
  let lowest: Message | null = null;
  for (const message of messages) {
    const seq = message.messageSeq;
    if (seq !== undefined && seq > 0 && (lowest === null || seq < (lowest.messageSeq as number))) lowest = message;
  }
  return lowest;
}
