import type { MessageOperationEndpoints } from "../../api/chat/messageOperations";
import { isRecord } from "../../api/wireValues";
import type { Message, PollData } from "../messageTypes";

export const VOTE_PREFIX = "poll_vote_";
export const OPTION_BLOCK_PREFIX = "poll_option_";
export const VOTE_SUCCESS_MS = 1500;

export type VoteState = "idle" | "loading" | "success";

/** Whether the option named by a "poll_vote_<id>" action lists the user among its votes. */
export function hasVoted(pollData: PollData | undefined, actionId: string, userId: string | null): boolean {
  if (!pollData || !userId || !actionId.startsWith(VOTE_PREFIX)) return false;
  const optionId = actionId.slice(VOTE_PREFIX.length);
  const option = (pollData.options ?? []).find((entry) => isRecord(entry) && String(entry.id) === optionId);
  return isRecord(option) && Array.isArray(option.votes) && option.votes.map(String).includes(userId);
}

export interface VoteDeps {
  api: Pick<MessageOperationEndpoints, "votePoll">;
  getToken(): string | null;
  updateMessage(id: string, partial: Partial<Message>): void;
  setTimer(run: () => void, ms: number): unknown;
  log?: Pick<Console, "error">;
}

/**
 * One press of a vote button. Presses while it is loading or showing success are ignored;
 * `setState` walks idle → loading → success (1500 ms) → idle, or loading → idle on failure.
 */
export async function pressVote(
  deps: VoteDeps,
  state: VoteState,
  setState: (next: VoteState) => void,
  args: { messageId: string; actionId: string; value: string },
): Promise<void> {
  if (state !== "idle") return;
  setState("loading");
  try {
    const token = deps.getToken();
    if (!token) throw new Error("Your session expired. Please sign in again.");
    const answer = await deps.api.votePoll({ token, ...args });
    const partial: Partial<Message> = {};
    if (answer.blocks !== undefined) partial.blocks = structuredClone(answer.blocks);
    if (answer.pollData) {
      const options = answer.pollData.options;
      partial.pollData = Array.isArray(options) ? { ...answer.pollData, options: [...options] } : { ...answer.pollData };
    }
    deps.updateMessage(args.messageId, partial);
    setState("success");
    deps.setTimer(() => setState("idle"), VOTE_SUCCESS_MS);
  } catch (error) {
    (deps.log ?? console).error("Failed to handle block action:", error);
    setState("idle");
  }
}

export interface PollOptionView {
  optionId: string;
  label: string;
  cells: string;
  percent: number;
  votes: number;
  button: { actionId: string; value: string } | null;
  voters: { userId: string; name: string }[];
}

const COUNT_PATTERN = /(\d+)%\s+\((\d+)\s+vote[s]?\)/;

/** Reads one "poll_option_<id>" section (label line, bar line, vote button); null for other blocks. */
export function pollOptionOf(block: unknown, pollData: PollData | undefined): PollOptionView | null {
  if (!isRecord(block)) return null;
  const blockId = typeof block.block_id === "string" ? block.block_id : "";
  if (block.type !== "section" || !blockId.startsWith(OPTION_BLOCK_PREFIX)) return null;
  const optionId = blockId.slice(OPTION_BLOCK_PREFIX.length);
  const body = isRecord(block.text) && typeof block.text.text === "string" ? block.text.text : "";
  const [label = "", barLine = ""] = body.split("\n");
  const cells = /^[▓░]*/.exec(barLine)?.[0] ?? "";
  const counts = COUNT_PATTERN.exec(barLine);
  const accessory = isRecord(block.accessory) ? block.accessory : null;
  const button =
    accessory && accessory.type === "button" && typeof accessory.action_id === "string" && accessory.url === undefined
      ? { actionId: accessory.action_id, value: typeof accessory.value === "string" ? accessory.value : "" }
      : null;
  const option = (pollData?.options ?? []).filter(isRecord).find((entry) => String(entry.id) === optionId);
  const voters = Array.isArray(option?.voters)
    ? option.voters.filter(isRecord).map((voter) => ({
        userId: String(voter.userId ?? ""),
        name: `${String(voter.firstName ?? "")} ${String(voter.lastName ?? "")}`.trim(),
      }))
    : [];
  return { optionId, label, cells, percent: Number(counts?.[1] ?? 0), votes: Number(counts?.[2] ?? 0), button, voters };
}

/** Reads the option sections of a poll's blocks. */
export function pollOptions(blocks: unknown, pollData: PollData | undefined): PollOptionView[] {
  if (!Array.isArray(blocks)) return [];
  return blocks.flatMap((block) => {
    const option = pollOptionOf(block, pollData);
    return option ? [option] : [];
  });
}

/** Up to five voters shown, and what the "+N" after them says when hovered. */
export function voterOverflow(voters: readonly { name: string }[]): { shown: number; rest: number; title: string } {
  const rest = Math.max(0, voters.length - 5);
  const title = voters.length > 10 ? `${rest} others` : voters.slice(5).map((voter) => voter.name).join(", ");
  return { shown: Math.min(5, voters.length), rest, title: rest > 0 ? title : "" };
}

export function voteCountText(percent: number, votes: number): string {
  return `${percent}% (${votes} ${votes === 1 ? "vote" : "votes"})`;
}
