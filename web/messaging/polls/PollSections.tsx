import { Check, Loader2 } from "lucide-react";
import { useEffect, useRef, useState, type ReactNode } from "react";
import { cn } from "../../app/ui/cn";
import { personInitials } from "../authors";
import { MrkdwnLine } from "../render/Mrkdwn";
import { pressVote, voteCountText, voterOverflow, type PollOptionView, type VoteDeps, type VoteState } from "./pollVote";

export type BlockActionDeps = Omit<VoteDeps, "setTimer">;

function voterInitials(name: string, userId: string): string {
  const [first = "", ...rest] = name.split(/\s+/).filter(Boolean);
  return personInitials(userId, { firstName: first, lastName: rest.join(" ") });
}

/** One poll option: label, bar and count, its voters, and the vote button. */
export function PollOptionRow({ option, button }: { option: PollOptionView; button: ReactNode }) {
  const overflow = voterOverflow(option.voters);
  return (
    <div className="flex items-center gap-3" data-testid={`poll-option-${option.optionId}`}>
      <span className="w-32 shrink-0 truncate text-sm text-ink">
        <MrkdwnLine text={option.label} />
      </span>
      <span className="flex min-w-0 flex-1 items-center gap-2">
        <span aria-hidden="true" className="flex gap-px">
          {[...option.cells].map((cell, index) => (
            <span key={index} data-cell={cell === "▓" ? "filled" : "empty"} className={cn("h-2.5 w-2.5 rounded-[2px]", cell === "▓" ? "bg-accent" : "bg-surface-sunken")} />
          ))}
        </span>
        <span className="text-xs tabular-nums text-ink-muted" data-testid="poll-count">
          {voteCountText(option.percent, option.votes)}
        </span>
      </span>
      <span className="flex -space-x-1">
        {option.voters.slice(0, overflow.shown).map((voter) => (
          <span
            key={voter.userId}
            title={voter.name}
            data-testid="poll-voter"
            className="flex size-5 items-center justify-center rounded-full bg-surface-sunken text-[9px] font-medium text-ink ring-2 ring-surface"
          >
            {voterInitials(voter.name, voter.userId)}
          </span>
        ))}
        {overflow.rest > 0 && (
          <span title={overflow.title} className="pl-2 text-[10px] text-ink-muted">
            +{overflow.rest}
          </span>
        )}
      </span>
      {button}
    </div>
  );
}

/** A block button without an address: it sends the block action (a poll vote). */
export function BlockActionButton({
  messageId,
  actionId,
  value,
  label,
  voted,
  deps,
}: {
  messageId: string;
  actionId: string;
  value: string;
  label: string;
  voted: boolean;
  deps: BlockActionDeps | null;
}) {
  const [state, setState] = useState<VoteState>("idle");
  const stateRef = useRef<VoteState>("idle");
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (timer.current && clearTimeout(timer.current)), []);
  const set = (next: VoteState) => {
    stateRef.current = next;
    setState(next);
  };
  const press = () => {
    if (!deps) return;
    void pressVote({ ...deps, setTimer: (run, ms) => (timer.current = setTimeout(run, ms)) }, stateRef.current, set, { messageId, actionId, value });
  };
  return (
    <button
      type="button"
      onClick={press}
      disabled={!deps}
      aria-busy={state === "loading"}
      className={cn(
        "flex h-7 shrink-0 items-center gap-1 rounded-md border px-2.5 text-xs font-medium",
        voted ? "border-accent bg-accent text-ink-inverse" : "border-hair text-ink hover:bg-surface-sunken",
      )}
    >
      {state === "loading" ? (
        <Loader2 className="size-3.5 animate-spin motion-reduce:animate-none" strokeWidth={1.75} />
      ) : voted || state === "success" ? (
        <Check className="size-3.5" strokeWidth={1.75} />
      ) : null}
      {voted ? "Voted" : label}
    </button>
  );
}
