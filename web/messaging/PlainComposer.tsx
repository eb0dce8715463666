import { SendHorizontal } from "lucide-react";
import { useState, type FormEvent, type KeyboardEvent } from "react";
import { cn } from "../app/ui/cn";
import { plainTextToMessageHtml } from "./plainComposerText";

export interface PlainComposerProps {
  /** "#general" or the other member's name; the field is labelled "Message " and this. */
  conversationLabel: string;
  /** While the channel's first load runs the composer is only a placeholder. */
  disabled?: boolean;
  /** Hands the message over; answers whether it was taken (then the field clears). */
  onSend(html: string, clear: () => void): void;
}

export function PlainComposer({ conversationLabel, disabled = false, onSend }: PlainComposerProps) {
  const [text, setText] = useState("");
  const label = `Message ${conversationLabel}`;
  const canSend = !disabled && text.trim() !== "";

  const submit = () => {
    if (!canSend) return;
    onSend(plainTextToMessageHtml(text), () => setText(""));
  };
  const handleSubmit = (event: FormEvent) => {
    event.preventDefault();
    submit();
  };
  const handleKeyDown = (event: KeyboardEvent<HTMLTextAreaElement>) => {
    if (event.key === "Enter" && !event.shiftKey && !event.nativeEvent.isComposing) {
      event.preventDefault();
      submit();
    }
  };

  return (
    <form onSubmit={handleSubmit} className="shrink-0 px-5 pb-4 pt-2">
      <div className="flex items-end gap-2 rounded-lg border border-hair bg-surface px-3 py-2 focus-within:border-hair-strong">
        <textarea
          aria-label={label}
          placeholder={label}
          value={text}
          disabled={disabled}
          rows={1}
          onChange={(event) => setText(event.target.value)}
          onKeyDown={handleKeyDown}
          className="max-h-48 min-h-6 flex-1 resize-none bg-transparent text-sm text-ink outline-none placeholder:text-ink-subtle disabled:opacity-60"
        />
        <button
          type="submit"
          aria-label="Send"
          title="Send"
          disabled={!canSend}
          className={cn(
            "inline-flex size-8 items-center justify-center rounded-md transition-colors",
            canSend ? "bg-highlight text-white hover:bg-highlight-strong" : "text-ink-disabled",
          )}
        >
          <SendHorizontal aria-hidden="true" strokeWidth={1.75} className="size-4" />
        </button>
      </div>
      <p className="mt-1 text-[11px] text-ink-subtle">
        <strong>Enter</strong> to send · <strong>Shift + Enter</strong> for a new line
      </p>
    </form>
  );
}
