import { Pencil, Trash2 } from "lucide-react";
import { memo, useState } from "react";
import { messageAuthor, type ChatMember } from "../authors";
import { Avatar } from "../Avatar";
import { ConfirmDeleteDialog } from "../operations/ConfirmDeleteDialog";
import { InlineEditor } from "../operations/InlineEditor";
import type { MessageOperations } from "../operations/messageOperations";
import { ReactionChips } from "../operations/ReactionChips";
import { Attachments } from "../render/Attachments";
import { MessageText } from "../render/MessageText";
import { useUserSummary } from "../render/useUserSummary";
import type { ThreadReply } from "./replyRules";

export interface ThreadReplyItemProps {
  reply: ThreadReply;
  channelId: string;
  operations: MessageOperations;
  members: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
}

const timeFormat = new Intl.DateTimeFormat(undefined, { hour: "2-digit", minute: "2-digit" });

function ThreadReplyItemView({ reply, channelId, operations, currentUserId }: ThreadReplyItemProps) {
  const [hovered, setHovered] = useState(false);
  const [editing, setEditing] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const confirmed = !reply._optimistic && !reply._failed;
  const own = confirmed && !!currentUserId && reply.userId === currentUserId;
  // A reply that names its author is not looked up.
  const looked = useUserSummary(reply.author ? null : reply.userId);
  const summary = reply.author ? { firstName: reply.author.firstName, lastName: reply.author.lastName, fullName: `${reply.author.firstName} ${reply.author.lastName}`.trim() } : looked;
  const author = messageAuthor({ userId: reply.userId, isBot: false, botName: null }, summary, currentUserId);
  const name = author.name;

  if (reply.deleted) {
    return <div className="px-4 py-1 text-sm italic text-ink-subtle">[Message deleted]</div>;
  }

  return (
    <div
      className="group relative flex gap-2.5 px-4 py-1.5 hover:bg-message-hover"
      data-reply-id={reply.id}
      onMouseEnter={() => setHovered(true)}
      onMouseLeave={() => setHovered(false)}
    >
      <Avatar userId={reply.userId} initials={author.initials} kind={author.kind} size={28} />
      <div className="min-w-0 flex-1">
        <div className="flex items-baseline gap-2">
          <span className="text-sm font-semibold text-ink">{name}</span>
          <time className="text-xs text-ink-subtle">{timeFormat.format(reply.timestamp)}</time>
          {reply._failed && (
            <span className="flex items-baseline gap-2 text-xs">
              <span className="text-danger" title={reply._error}>
                (failed to send)
              </span>
              <button type="button" onClick={() => void operations.threads.retry(reply.id)} className="font-medium text-ink hover:underline">
                Retry
              </button>
            </span>
          )}
          {reply.edited && confirmed && <span className="text-xs text-ink-subtle">(edited)</span>}
        </div>
        {editing ? (
          <InlineEditor
            html={reply.text}
            placeholder="Edit reply..."
            onCancel={() => setEditing(false)}
            onSave={async (text) => {
              console.log("[ThreadReplyItem] Saving edit with content:", text);
              try {
                await operations.api.editThreadReply({ channelId, threadId: reply.id, text });
                setEditing(false);
              } catch (error) {
                console.error("Failed to edit thread reply:", error);
                throw error;
              }
            }}
          />
        ) : (
          <MessageText text={reply.text} />
        )}
        <Attachments attachments={reply.attachments} />
        {confirmed && (
          <ReactionChips
            targetId={reply.id}
            reactions={reply.reactions}
            marks={operations.reactionMarks}
            onToggle={(emoji) => void operations.toggleReplyReaction(reply.id, emoji)}
            onPick={(emoji) => void operations.toggleReplyReaction(reply.id, emoji, true)}
          />
        )}
      </div>
      {own && hovered && !editing && (
        <div className="absolute -top-3 right-3 flex gap-0.5 rounded-md border border-hair bg-surface p-0.5 shadow-popover">
          <button type="button" title="Edit reply" aria-label="Edit reply" onClick={() => setEditing(true)} className="rounded p-1 text-ink-muted hover:bg-surface-sunken">
            <Pencil className="size-3.5" strokeWidth={1.75} />
          </button>
          <button type="button" title="Delete reply" aria-label="Delete reply" onClick={() => setDeleting(true)} className="rounded p-1 text-ink-muted hover:bg-surface-sunken">
            <Trash2 className="size-3.5" strokeWidth={1.75} />
          </button>
        </div>
      )}
      {deleting && (
        <ConfirmDeleteDialog
          open
          title="Delete Reply"
          text="Are you sure you want to delete this reply? This action cannot be undone."
          onOpenChange={setDeleting}
          onConfirm={() =>
            operations.api.deleteThreadReply({ channelId, threadId: reply.id }).then(
              () => setDeleting(false),
              (error: unknown) => console.error("Failed to delete thread reply:", error),
            )
          }
        />
      )}
    </div>
  );
}

export const ThreadReplyItem = memo(ThreadReplyItemView);
