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

/**
 * The full order of a map's ids; used when many records change at once. The service
 * answers a history oldest or newest first, so a list already in order (either way) is
 * only checked, not sorted.
 */
export function sortedOrder(messages: MessageMap): string[] {
  const values = [...messages.values()];
  let ascending = true;
  let descending = true;
  for (let index = 1; index < values.length && (ascending || descending); index += 1) {
    const step = compareMessages(values[index - 1] as Message, values[index] as Message);
    if (step > 0) ascending = false;
    else if (step < 0) descending = false;
  }
  if (!ascending && descending) values.reverse();
  else if (!ascending) values.sort(compareMessages);
  return values.map((message) => message.id);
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

/** The order without one id (a copy, or the same order when the id is not in it). */
export function withoutId(order: readonly string[], id: string): readonly string[] {
  const index = order.indexOf(id);
  if (index === -1) return order;
  const next = order.slice();
  next.splice(index, 1);
  return next;
}

/**
 * Brings fetched records into an order that is already sorted, giving what a full sort of
 * `messages` gives: ids that `previous` held leave their place first (an edited timestamp
 * may move them), then one linear merge. A page of history lands above or below what is
 * loaded, which is a plain join, so a page costs a copy of the order rather than a sort.
 */
export function mergeIntoOrder(order: readonly string[], previous: MessageMap, messages: MessageMap, ids: Iterable<string>): readonly string[] {
  const incoming = [...new Set(ids)].filter((id) => messages.has(id));
  if (incoming.length === 0) return order;
  const at = (id: string) => messages.get(id) as Message;
  const moved = incoming.filter((id) => previous.has(id));
  let kept = order;
  if (moved.length > 0) {
    const leaving = new Set(moved);
    kept = order.filter((id) => !leaving.has(id));
  }
  incoming.sort((a, b) => compareMessages(at(a), at(b)));
  const first = kept[0];
  const last = kept[kept.length - 1];
  if (first === undefined || last === undefined) return incoming;
  if (compareMessages(at(incoming[0] as string), at(last)) > 0) return kept.concat(incoming);
  if (compareMessages(at(incoming[incoming.length - 1] as string), at(first)) < 0) return incoming.concat(kept);
  const merged: string[] = [];
  let left = 0;
  let right = 0;
  while (left < kept.length && right < incoming.length) {
    const a = kept[left] as string;
    const b = incoming[right] as string;
    if (compareMessages(at(a), at(b)) <= 0) {
      merged.push(a);
      left += 1;
    } else {
      merged.push(b);
      right += 1;
    }
  }
  for (; left < kept.length; left += 1) merged.push(kept[left] as string);
  for (; right < incoming.length; right += 1) merged.push(incoming[right] as string);
  return merged;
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
