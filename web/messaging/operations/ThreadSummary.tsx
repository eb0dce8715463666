import { messageAuthor, type ChatMember } from "../authors";
import { Avatar } from "../Avatar";
import { replyCountLabel } from "../threads/replyRules";

export interface ThreadSummaryProps {
  count: number;
  participantIds: readonly string[];
  members: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
  onOpen(): void;
}

/** Under a message with replies: who replied, how many, and the way in. */
export function ThreadSummary({ count, participantIds, members, currentUserId, onOpen }: ThreadSummaryProps) {
  if (count <= 0) return null;
  return (
    <button
      type="button"
      onClick={onOpen}
      className="mt-1 flex items-center gap-2 rounded-md border border-transparent px-1 py-0.5 text-xs hover:border-hair hover:bg-surface"
      data-testid="thread-summary"
    >
      <span className="flex -space-x-1">
        {participantIds.slice(0, 3).map((id) => {
          const author = messageAuthor({ userId: id, isBot: false, botName: null }, members, currentUserId);
          return <Avatar key={id} userId={id} initials={author.initials} kind={author.kind} size={20} className="ring-2 ring-surface" />;
        })}
      </span>
      <span className="font-semibold text-signal">{replyCountLabel(count)}</span>
      <span className="text-ink-subtle">View thread</span>
    </button>
  );
}
