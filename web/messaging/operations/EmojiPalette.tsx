import * as Popover from "@radix-ui/react-popover";
import { SmilePlus } from "lucide-react";
import type { ReactNode } from "react";

/** The composer's palette; reactions use it with "React with" titles. */
export const EMOJI_PALETTE = ["\u{1F44D}", "\u2764\uFE0F", "\u{1F602}", "\u{1F62E}", "\u{1F622}", "\u{1F389}", "\u{1F525}", "\u{1F680}", "\u{1F440}"] as const;

export interface ReactionPickerProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onPick(emoji: string): void;
  trigger?: ReactNode;
  className?: string;
  /** Each emoji's title: "React with" and the emoji, or the composer's "Insert". */
  pickTitle?: string;
}

/** "Add reaction": a one-row palette; picking closes it. */
export function ReactionPicker({ open, onOpenChange, onPick, trigger, className, pickTitle = "React with" }: ReactionPickerProps) {
  return (
    <Popover.Root open={open} onOpenChange={onOpenChange}>
      <Popover.Trigger asChild>
        {trigger ?? (
          <button type="button" title="Add reaction" aria-label="Add reaction" className={className}>
            <SmilePlus className="size-4" strokeWidth={1.75} />
          </button>
        )}
      </Popover.Trigger>
      <Popover.Portal>
        <Popover.Content
          side="top"
          align="end"
          sideOffset={6}
          className="z-50 flex gap-0.5 rounded-lg border border-hair bg-surface p-1 shadow-popover"
          onClick={(event) => event.stopPropagation()}
        >
          {EMOJI_PALETTE.map((emoji) => (
            <button
              key={emoji}
              type="button"
              title={`${pickTitle} ${emoji}`}
              className="rounded-md px-1.5 py-1 text-lg leading-none hover:bg-surface-sunken"
              onClick={() => {
                onPick(emoji);
                onOpenChange(false);
              }}
            >
              {emoji}
            </button>
          ))}
        </Popover.Content>
      </Popover.Portal>
    </Popover.Root>
  );
}
