import { messageAuthor, type ChatMember } from "../authors";
import { useUserSummary } from "../render/useUserSummary";
import { Avatar } from "../Avatar";
import { replyCountLabel } from "../threads/replyRules";

export interface ThreadSummaryProps {
  count: number;
  participantIds: readonly string[];
  /** Kept for callers; names come from the user lookup. */
  members?: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
  onOpen(): void;
}

/** Under a message with replies: who replied, how many, and the way in. */
export function ThreadSummary({ count, participantIds, currentUserId, onOpen }: ThreadSummaryProps) {
  if (count <= 0) return null;
  return (
    <button
      type="button"
      onClick={onOpen}
      className="mt-1 flex items-center gap-2 rounded-md border border-transparent px-1 py-0.5 text-xs hover:border-hair hover:bg-surface"
      data-testid="thread-summary"
    >
      <span className="flex -space-x-1">
        {participantIds.slice(0, 3).map((id) => (
          <ParticipantAvatar key={id} userId={id} currentUserId={currentUserId} />
        ))}
      </span>
      <span className="font-semibold text-signal">{replyCountLabel(count)}</span>
      <span className="text-ink-subtle">View thread</span>
    </button>
  );
}

function ParticipantAvatar({ userId, currentUserId }: { userId: string; currentUserId: string | null }) {
  const author = messageAuthor({ userId, isBot: false, botName: null }, useUserSummary(userId), currentUserId);
  return <Avatar userId={userId} initials={author.initials} kind={author.kind} size={20} className="ring-2 ring-surface" />;
}
