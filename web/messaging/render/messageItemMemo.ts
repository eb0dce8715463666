import type { CallCardInfo } from "../callNotices";
import type { Message } from "../messageTypes";

export interface ItemMemoProps {
  message: Message;
  call: CallCardInfo | null;
  showHeader: boolean;
  currentUserId: string | null;
  channelId?: string;
  highlighted?: boolean;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

function sameCall(a: CallCardInfo | null, b: CallCardInfo | null): boolean {
  if (a === b) return true;
  if (!a || !b) return false;
  return a.role === b.role && a.media === b.media && a.ended === b.ended && a.durationLabel === b.durationLabel;
}

/**
 * Whether an item may skip drawing: only what it shows from its props counts. Reactions
 * and thread counts are read from the store by id, so they are not compared here.
 */
export function sameItemProps(previous: ItemMemoProps, next: ItemMemoProps): boolean {
  const a = previous.message;
  const b = next.message;
  return (
    a.id === b.id &&
    a.text === b.text &&
    a.timestamp === b.timestamp &&
    a.edited === b.edited &&
    a.deleted === b.deleted &&
    a._optimistic === b._optimistic &&
    a._failed === b._failed &&
    a._error === b._error &&
    a.attachments.length === b.attachments.length &&
    a.blocks === b.blocks &&
    a.isBot === b.isBot &&
    a.botName === b.botName &&
    a.botAvatarUrl === b.botAvatarUrl &&
    a.pollData === b.pollData &&
    sameCall(previous.call, next.call) &&
    previous.currentUserId === next.currentUserId &&
    previous.showHeader === next.showHeader &&
    previous.channelId === next.channelId &&
    previous.highlighted === next.highlighted &&
    previous.onRetry === next.onRetry &&
    previous.onOpenProfile === next.onOpenProfile
  );
}
