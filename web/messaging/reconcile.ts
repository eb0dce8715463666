import { isTemporaryId, type Message, type Reaction } from "./messageTypes";
import type { MessageMap } from "./messageOrder";

/** How a confirmed message recognises the optimistic record it replaces. */
export interface OptimisticProbe {
  userId: string;
  text: string;
  serverTimestamp: number;
}

/** The service's clock and ours may differ a little; more than this is another message. */
export const OPTIMISTIC_MATCH_WINDOW_MS = 5000;

/**
 * The first unsent record (in the map's insertion order) by the same author with exactly
 * the same text, written within the window of the service's timestamp.
 */
export function findOptimisticMatch(messages: MessageMap, probe: OptimisticProbe): Message | null {
  for (const message of messages.values()) {
    if (
      isTemporaryId(message.id) &&
      message.userId === probe.userId &&
      message.text === probe.text &&
      Math.abs(message.timestamp - probe.serverTimestamp) < OPTIMISTIC_MATCH_WINDOW_MS
    ) {
      return message;
    }
  }
  return null;
}

/**
 * Keeps reaction chips from jumping around: emojis already shown keep their relative
 * order and new ones follow in the order received. A single reaction or a message that
 * had none takes the new order as it is.
 */
export function keepReactionOrder(previous: readonly Reaction[], next: readonly Reaction[]): Reaction[] {
  if (next.length < 2 || previous.length === 0) return [...next];
  const position = new Map(previous.map((reaction, index) => [reaction.emoji, index]));
  const known = next.filter((reaction) => position.has(reaction.emoji));
  known.sort((a, b) => (position.get(a.emoji) as number) - (position.get(b.emoji) as number));
  return [...known, ...next.filter((reaction) => !position.has(reaction.emoji))];
}
