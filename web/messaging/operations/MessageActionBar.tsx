import { Bookmark, BookmarkMinus, MessageSquare, Pencil, Pin, PinOff, Trash2 } from "lucide-react";
import type { ReactNode } from "react";
import type { Message } from "../messageTypes";
import { ReactionPicker } from "./EmojiPalette";
import { QUICK_REACTIONS } from "./reactionRules";

export interface MessageActionBarProps {
  message: Message;
  own: boolean;
  pinned: boolean;
  bookmarked: boolean;
  pickerOpen: boolean;
  onPickerOpenChange(open: boolean): void;
  onReact(emoji: string, fromPicker: boolean): void;
  onThread(): void;
  onEdit(): void;
  onDelete(): void;
  onTogglePin(): void;
  onToggleBookmark(): void;
}

const ICON = "size-4";

function BarButton({ title, onClick, disabled, children }: { title: string; onClick(): void; disabled?: boolean; children: ReactNode }) {
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={onClick}
      disabled={disabled}
      className="flex size-7 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink disabled:cursor-not-allowed disabled:opacity-40"
    >
      {children}
    </button>
  );
}

/** The hovered message's actions, in a fixed order. */
export function MessageActionBar(props: MessageActionBarProps) {
  const { message, own, pinned, bookmarked } = props;
  const editable = !(message.isBot && Array.isArray(message.blocks) && message.blocks.length > 0);
  return (
    <div
      role="toolbar"
      aria-label="Message actions"
      className="absolute -top-4 right-4 z-20 flex items-center gap-0.5 rounded-lg border border-hair bg-surface p-0.5 shadow-popover"
    >
      {QUICK_REACTIONS.map((emoji) => (
        <BarButton key={emoji} title={`React ${emoji}`} onClick={() => props.onReact(emoji, false)}>
          <span className="text-sm leading-none">{emoji}</span>
        </BarButton>
      ))}
      <ReactionPicker
        open={props.pickerOpen}
        onOpenChange={props.onPickerOpenChange}
        onPick={(emoji) => props.onReact(emoji, true)}
        className="flex size-7 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink"
      />
      <BarButton title={message.threadCount > 0 ? "View thread" : "Start thread"} onClick={props.onThread}>
        <MessageSquare className={ICON} strokeWidth={1.75} />
      </BarButton>
      {own && (
        <>
          <BarButton title={editable ? "Edit message" : "Not editable"} onClick={props.onEdit} disabled={!editable}>
            <Pencil className={ICON} strokeWidth={1.75} />
          </BarButton>
          <BarButton title="Delete message" onClick={props.onDelete}>
            <Trash2 className={ICON} strokeWidth={1.75} />
          </BarButton>
        </>
      )}
      <BarButton title={pinned ? "Unpin message" : "Pin message"} onClick={props.onTogglePin}>
        {pinned ? <PinOff className={ICON} strokeWidth={1.75} /> : <Pin className={ICON} strokeWidth={1.75} />}
      </BarButton>
      <BarButton title={bookmarked ? "Remove bookmark" : "Bookmark message"} onClick={props.onToggleBookmark}>
        {bookmarked ? <BookmarkMinus className={ICON} strokeWidth={1.75} /> : <Bookmark className={ICON} strokeWidth={1.75} />}
      </BarButton>
    </div>
  );
}
