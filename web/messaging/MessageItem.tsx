import { memo, useCallback, useSyncExternalStore } from "react";
import { cn } from "../app/ui/cn";
import { messageAuthor } from "./authors";
import { Avatar } from "./Avatar";
import { CallCard } from "./CallCard";
import type { CallCardInfo } from "./callNotices";
import type { ChannelStore } from "./channelStore";
import type { Message } from "./messageTypes";
import { useMessageItemOperations } from "./operations/useMessageItemOperations";
import { appLogoFor } from "./render/appLogos";
import { Attachments } from "./render/Attachments";
import { Blocks } from "./render/Blocks";
import { readBlocks } from "./render/blocks";
import { MessageText } from "./render/MessageText";
import { sameItemProps } from "./render/messageItemMemo";
import { httpUrl } from "./render/safeUrl";
import { useUserSummary } from "./render/useUserSummary";

export interface MessageItemProps {
  message: Message;
  call: CallCardInfo | null;
  showHeader: boolean;
  currentUserId: string | null;
  channelId?: string;
  /** The store the message lives in; the item reads its live record (reactions, threads) from it. */
  store?: ChannelStore;
  /** Lit for a moment after a jump brought the reader here. */
  highlighted?: boolean;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });
const noSubscription = () => () => {};

function useLiveMessage(store: ChannelStore | undefined, message: Message): Message {
  const read = useCallback(() => store?.state.getState().messages.get(message.id), [store, message.id]);
  const live = useSyncExternalStore(store ? store.state.subscribe : noSubscription, read, read);
  return live && live.id === message.id ? live : message;
}

function MessageItemView({ message: given, call, showHeader, currentUserId, store, highlighted = false, onRetry, onOpenProfile }: MessageItemProps) {
  const message = useLiveMessage(store, given);
  const operations = useMessageItemOperations(message);
  const user = useUserSummary(message.isBot ? null : message.userId);
  const author = messageAuthor(message, user, currentUserId);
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

  const avatarImage = message.isBot ? (appLogoFor(message.botName) ?? httpUrl(message.botAvatarUrl)) : null;
  const avatar = <Avatar userId={message.userId} initials={author.initials} kind={author.kind} imageUrl={avatarImage} />;
  const blocks = readBlocks(message.blocks);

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
          canOpenProfile ? (
            <button type="button" onClick={openProfile} className="rounded-md" aria-label={`Open profile of ${author.name}`}>
              {avatar}
            </button>
          ) : (
            avatar
          )
        ) : (
          <time className="invisible block pt-0.5 text-right text-[11px] text-ink-subtle group-hover:visible">{time}</time>
        )}
      </div>
      <div className="min-w-0 flex-1">
        {showHeader && (
          <div className="flex items-baseline gap-2">
            {canOpenProfile ? (
              <button type="button" onClick={openProfile} className="text-sm font-semibold text-ink hover:underline">
                {author.name}
              </button>
            ) : (
              <span className="text-sm font-semibold text-ink">{author.name}</span>
            )}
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
          ) : blocks.length > 0 ? (
            <Blocks message={message} currentUserId={currentUserId} actions={operations.actions} />
          ) : (
            <MessageText text={message.text} />
          ))}
        <Attachments attachments={message.attachments} />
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

export const MessageItem = memo(MessageItemView, sameItemProps);
