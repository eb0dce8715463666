import type { MessageOperationEndpoints, ReactionOp } from "../../api/chat/messageOperations";
import type { Reaction } from "../messageTypes";
import { applyReaction, reactionOp } from "./reactionRules";

export interface ReactionTarget {
  /** The current reactions of the target, or undefined when it is gone. */
  read(): readonly Reaction[] | undefined;
  write(reactions: Reaction[]): void;
}

export interface ReactionFlowDeps {
  api: Pick<MessageOperationEndpoints, "toggleReaction">;
  log?: Pick<Console, "error">;
}

/**
 * Changes the reactions locally, sends the toggle and restores the previous list when it
 * fails. `fromPicker` always adds (a second pick of the same emoji leaves the list as is).
 * Resolves true when the service accepted the change.
 */
export async function toggleReactionOptimistically(
  deps: ReactionFlowDeps,
  target: ReactionTarget,
  args: { channelId: string; messageId: string; emoji: string; userId: string; fromPicker?: boolean; failureLog: string },
): Promise<boolean> {
  const before = target.read();
  if (!before) return false;
  const op: ReactionOp = args.fromPicker ? "add" : reactionOp(before, args.emoji, args.userId);
  target.write(applyReaction(before, args.emoji, args.userId, op));
  try {
    await deps.api.toggleReaction({ channelId: args.channelId, messageId: args.messageId, emoji: args.emoji, op });
    return true;
  } catch (error) {
    target.write([...before]);
    (deps.log ?? console).error(args.failureLog, error);
    return false;
  }
}
