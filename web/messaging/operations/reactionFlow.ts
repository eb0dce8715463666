import type { MessageOperationEndpoints, ReactionOp } from "../../api/chat/messageOperations";
import type { Reaction } from "../messageTypes";
import type { ReactionMarks } from "./reactionMarks";
import { applyReaction, reactionOp } from "./reactionRules";

/** How long a chip stays marked after its request succeeded. */
export const REACTION_MARK_MS = 400;
export const PICKER_REACTION_MARK_MS = 300;

export interface ReactionTarget {
  /** The current reactions of the target, or undefined when it is gone. */
  read(): readonly Reaction[] | undefined;
  write(reactions: Reaction[]): void;
}

export interface ReactionFlowDeps {
  api: Pick<MessageOperationEndpoints, "toggleReaction">;
  log?: Pick<Console, "error">;
  marks?: ReactionMarks;
  /** Defaults to setTimeout. */
  schedule?(run: () => void, ms: number): void;
}

/**
 * Changes the reactions locally, sends the toggle and restores the previous list when it
 * fails. `fromPicker` always adds (a second pick of the same emoji leaves the list as is).
 * The chip is marked for its animation until shortly after success, or until a failure.
 * Resolves true when the service accepted the change.
 */
export async function toggleReactionOptimistically(
  deps: ReactionFlowDeps,
  target: ReactionTarget,
  args: { channelId: string; messageId: string; emoji: string; userId: string; fromPicker?: boolean; failureLog: string },
): Promise<boolean> {
  const before = target.read();
  if (!before) return false;
  const { messageId, emoji, fromPicker = false } = args;
  const op: ReactionOp = fromPicker ? "add" : reactionOp(before, emoji, args.userId);
  const ticket = deps.marks?.mark(messageId, emoji);
  const clearMark = () => {
    if (ticket !== undefined) deps.marks?.clear(messageId, emoji, ticket);
  };
  target.write(applyReaction(before, emoji, args.userId, op));
  try {
    await deps.api.toggleReaction({ channelId: args.channelId, messageId, emoji, op });
  } catch (error) {
    target.write([...before]);
    (deps.log ?? console).error(args.failureLog, error);
    clearMark();
    return false;
  }
  const schedule = deps.schedule ?? ((run: () => void, ms: number) => void setTimeout(run, ms));
  schedule(clearMark, fromPicker ? PICKER_REACTION_MARK_MS : REACTION_MARK_MS);
  return true;
}
