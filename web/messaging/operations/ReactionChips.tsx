import { useState } from "react";
import { useStore } from "zustand";
import { cn } from "../../app/ui/cn";
import type { Reaction } from "../messageTypes";
import { ReactionPicker } from "./EmojiPalette";
import { ReactionMarks } from "./reactionMarks";
import { reactedTitle } from "./reactionRules";

const idleMarks = new ReactionMarks();

/** The emojis of one message or reply whose chip is animating. */
function useMarkedEmojis(marks: ReactionMarks | undefined, targetId: string): readonly string[] {
  const source = marks ?? idleMarks;
  return useStore(source.state, () => source.of(targetId));
}

export interface ReactionChipsProps {
  /** The message or reply the reactions belong to. */
  targetId: string;
  reactions: readonly Reaction[];
  marks?: ReactionMarks;
  onToggle(emoji: string): void;
  onPick(emoji: string): void;
  onPickerOpenChange?(open: boolean): void;
}

export function ReactionChips({ targetId, reactions, marks, onToggle, onPick, onPickerOpenChange }: ReactionChipsProps) {
  const [pickerOpen, setPickerOpen] = useState(false);
  const marked = useMarkedEmojis(marks, targetId);
  if (reactions.length === 0) return null;
  const setOpen = (open: boolean) => {
    setPickerOpen(open);
    onPickerOpenChange?.(open);
  };
  return (
    <div className="mt-1 flex flex-wrap items-center gap-1" data-testid="reaction-chips">
      {reactions.map((reaction) => (
        <button
          key={reaction.emoji}
          type="button"
          title={reactedTitle(reaction.userIds.length)}
          aria-pressed={reaction.hasCurrentUser}
          onClick={() => onToggle(reaction.emoji)}
          data-animating={marked.includes(reaction.emoji) ? "" : undefined}
          className={cn(
            "flex h-6 items-center gap-1 rounded-full border px-2 text-xs",
            marked.includes(reaction.emoji) && "animate-reaction-pop",
            reaction.hasCurrentUser ? "border-signal bg-highlight-soft text-ink" : "border-hair bg-surface-sunken text-ink-muted hover:border-hair-strong",
          )}
        >
          <span>{reaction.emoji}</span>
          <span className="tabular-nums">{reaction.count}</span>
        </button>
      ))}
      <ReactionPicker
        open={pickerOpen}
        onOpenChange={setOpen}
        onPick={onPick}
        className="flex h-6 items-center rounded-full border border-hair px-1.5 text-ink-muted hover:border-hair-strong hover:text-ink"
      />
    </div>
  );
}
