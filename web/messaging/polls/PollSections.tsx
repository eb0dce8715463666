import { Check, Loader2 } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { cn } from "../../app/ui/cn";
import type { Message } from "../messageTypes";
import { hasVoted, pollOptions, pressVote, voteCountText, type VoteDeps, type VoteState } from "./pollVote";

export interface PollSectionsProps {
  message: Message;
  currentUserId: string | null;
  deps: Omit<VoteDeps, "setTimer">;
}

function initials(name: string): string {
  return name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0).toUpperCase())
    .join("");
}

/** A poll's option rows: label, bar and count, voters, and the vote button. */
export function PollSections({ message, currentUserId, deps }: PollSectionsProps) {
  const options = pollOptions(message.blocks, message.pollData);
  const question = typeof message.pollData?.question === "string" ? message.pollData.question : null;
  if (options.length === 0) return null;
  return (
    <div className="mt-1 max-w-xl space-y-1.5 rounded-lg border border-hair p-3" data-testid="poll">
      {question && <p className="text-sm font-semibold text-ink">{question}</p>}
      {options.map((option) => (
        <div key={option.optionId} className="flex items-center gap-3" data-testid={`poll-option-${option.optionId}`}>
          <span className="w-32 shrink-0 truncate text-sm text-ink">{option.label.replace(/^\*|\*$/g, "")}</span>
          <span className="flex min-w-0 flex-1 items-center gap-2">
            <span aria-hidden="true" className="flex gap-px">
              {[...option.cells].map((cell, index) => (
                <span key={index} className={cn("h-2.5 w-2.5 rounded-[2px]", cell === "▓" ? "bg-accent" : "bg-surface-sunken")} />
              ))}
            </span>
            <span className="text-xs tabular-nums text-ink-muted">{voteCountText(option.percent, option.votes)}</span>
          </span>
          <span className="flex -space-x-1">
            {option.voters.slice(0, 5).map((voter) => (
              <span
                key={voter.userId}
                title={voter.name}
                className="flex size-5 items-center justify-center rounded-full bg-surface-sunken text-[9px] font-medium text-ink ring-2 ring-surface"
              >
                {initials(voter.name)}
              </span>
            ))}
            {option.voters.length > 5 && (
              <span
                title={option.voters.length > 10 ? `${option.voters.length - 5} others` : option.voters.slice(5).map((voter) => voter.name).join(", ")}
                className="pl-2 text-[10px] text-ink-muted"
              >
                +{option.voters.length - 5}
              </span>
            )}
          </span>
          {option.button && (
            <VoteButton
              messageId={message.id}
              actionId={option.button.actionId}
              value={option.button.value}
              voted={hasVoted(message.pollData, option.button.actionId, currentUserId)}
              deps={deps}
            />
          )}
        </div>
      ))}
    </div>
  );
}

function VoteButton({ messageId, actionId, value, voted, deps }: { messageId: string; actionId: string; value: string; voted: boolean; deps: PollSectionsProps["deps"] }) {
  const [state, setState] = useState<VoteState>("idle");
  const stateRef = useRef<VoteState>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const set = (next: VoteState) => {
    stateRef.current = next;
    setState(next);
  };
  const press = () =>
    void pressVote({ ...deps, setTimer: (run, ms) => (timer.current = setTimeout(run, ms)) }, stateRef.current, set, { messageId, actionId, value });
  return (
    <button
      type="button"
      onClick={press}
      aria-busy={state === "loading"}
      className={cn(
        "flex h-7 shrink-0 items-center gap-1 rounded-md border px-2.5 text-xs font-medium",
        voted ? "border-accent bg-accent text-ink-inverse" : "border-hair text-ink hover:bg-surface-sunken",
      )}
    >
      {state === "loading" ? (
        <Loader2 className="size-3.5 animate-spin" strokeWidth={1.75} />
      ) : voted || state === "success" ? (
        <Check className="size-3.5" strokeWidth={1.75} />
      ) : null}
      {voted ? "Voted" : "Vote"}
    </button>
  );
}
