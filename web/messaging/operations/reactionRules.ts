import type { ReactionOp } from "../../api/chat/messageOperations";
import type { Reaction } from "../messageTypes";

/** A chip or quick reaction removes the user's own reaction, else adds one. */
export function reactionOp(reactions: readonly Reaction[], emoji: string, userId: string): ReactionOp {
  return reactions.some((reaction) => reaction.emoji === emoji && reaction.userIds.includes(userId)) ? "remove" : "add";
}

/** The local change made before the service answers; the realtime list later replaces it. */
export function applyReaction(reactions: readonly Reaction[], emoji: string, userId: string, op: ReactionOp): Reaction[] {
  const index = reactions.findIndex((reaction) => reaction.emoji === emoji);
  const existing = index >= 0 ? reactions[index] : undefined;
  if (op === "add") {
    if (!existing) return [...reactions, { emoji, count: 1, userIds: [userId], hasCurrentUser: true }];
    if (existing.userIds.includes(userId)) return [...reactions];
    const added = { ...existing, count: existing.count + 1, userIds: [...existing.userIds, userId], hasCurrentUser: true };
    return reactions.map((reaction, i) => (i === index ? added : reaction));
  }
  if (!existing || !existing.userIds.includes(userId)) return [...reactions];
  const userIds = existing.userIds.filter((id) => id !== userId);
  const count = Math.max(0, existing.count - 1);
  if (count === 0 || userIds.length === 0) return reactions.filter((_, i) => i !== index);
  const removed = { ...existing, count, userIds, hasCurrentUser: false };
  return reactions.map((reaction, i) => (i === index ? removed : reaction));
}

export function reactedTitle(userCount: number): string {
  return `${userCount} ${userCount === 1 ? "person" : "people"} reacted`;
}

export const QUICK_REACTIONS = ["\u{1F44D}", "\u2705"] as const;
