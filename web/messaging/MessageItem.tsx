import { memo, useMemo } from "react";
import { cn } from "../app/ui/cn";
import type { Author } from "./authors";
import { Avatar } from "./Avatar";
import { CallCard } from "./CallCard";
import type { CallCardInfo } from "./callNotices";
import type { Message } from "./messageTypes";
import { sanitizeMessageHtml } from "./sanitizeMessageHtml";
import { useMessageItemOperations } from "./operations/useMessageItemOperations";

export interface MessageItemProps {
  message: Message;
  call: CallCardInfo | null;
  showHeader: boolean;
  author: Author;
  /** Lit for a moment after a jump brought the reader here. */
  highlighted?: boolean;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });

function MessageItemView({ message, call, showHeader, author, highlighted = false, onRetry, onOpenProfile }: MessageItemProps) {
  const html = useMemo(() => sanitizeMessageHtml(message.text), [message.text]);
  const operations = useMessageItemOperations(message);
  const time = timeFormat.format(message.timestamp);
  const canOpenProfile = !message.isBot && message.userId !== "";
  const openProfile = () => {
    if (canOpenProfile) onOpenProfile(message.userId);
  };

  if (message.deleted) {
    return (
      <div id={`message-${message.id}`} data-message-id={message.id} data-highlighted={highlighted || undefined} className={cn("px-5 py-1", highlighted && "bg-highlight-soft")}>
        <div className="rounded-md bg-surface-sunken px-3 py-2 text-sm italic text-ink-subtle">[Message deleted]</div>
      </div>
    );
  }

  return (
    <div
      id={`message-${message.id}`}
      data-message-id={message.id}
      data-highlighted={highlighted || undefined}
      {...operations.hoverProps}
      className={cn(
        "group relative flex gap-3 px-5 transition-colors duration-500 hover:bg-message-hover",
        highlighted && "bg-highlight-soft hover:bg-highlight-soft",
        showHeader ? "pt-3 pb-1" : "py-0.5",
        message._failed && "border-l-2 border-danger bg-danger-soft/40",
      )}
    >
      <div className="w-10 shrink-0">
        {showHeader ? (
          <button type="button" onClick={openProfile} disabled={!canOpenProfile} className="rounded-md" aria-label={`Open profile of ${author.name}`}>
            <Avatar userId={message.userId} initials={author.initials} kind={author.kind} imageUrl={message.isBot ? message.botAvatarUrl : null} />
          </button>
        ) : (
          <time className="invisible block pt-0.5 text-right text-[11px] text-ink-subtle group-hover:visible">{time}</time>
        )}
      </div>
      <div className="min-w-0 flex-1">
        {showHeader && (
          <div className="flex items-baseline gap-2">
            <button
              type="button"
              onClick={openProfile}
              disabled={!canOpenProfile}
              className="text-sm font-semibold text-ink enabled:hover:underline disabled:cursor-default"
            >
              {author.name}
            </button>
            {message.isBot && <span className="rounded bg-surface-sunken px-1 text-[10px] font-medium uppercase text-ink-muted">App</span>}
            <time className="text-xs text-ink-subtle">{time}</time>
            <SendState message={message} onRetry={onRetry} />
          </div>
        )}
        {!showHeader && (message._failed || message.edited) && (
          <div className="flex gap-2">
            <SendState message={message} onRetry={onRetry} />
          </div>
        )}
        {operations.editor ??
          (call ? (
            <CallCard call={call} />
          ) : (
            <div className="message-body break-words text-sm leading-relaxed text-ink" dangerouslySetInnerHTML={{ __html: html }} />
          ))}
        {operations.poll}
        {operations.footer}
      </div>
      {operations.chrome}
    </div>
  );
}

function SendState({ message, onRetry }: { message: Message; onRetry(id: string): void }) {
  if (message._failed) {
    return (
      <span className="flex items-baseline gap-2 text-xs">
        <span className="text-danger" title={message._error}>
          (failed to send)
        </span>
        <button type="button" onClick={() => onRetry(message.id)} className="font-medium text-ink underline-offset-2 hover:underline">
          Retry
        </button>
      </span>
    );
  }
  if (message.edited && !message._optimistic) return <span className="text-xs text-ink-subtle">(edited)</span>;
  return null;
}

export const MessageItem = memo(MessageItemView);
