import { Bookmark, Pin } from "lucide-react";
import { useCallback, useState, type MouseEvent, type ReactNode } from "react";
import { getStoredToken } from "../../api/session/storage";
import type { Message } from "../messageTypes";
import type { BlockActionDeps } from "../polls/PollSections";
import { ConfirmDeleteDialog } from "./ConfirmDeleteDialog";
import { InlineEditor } from "./InlineEditor";
import { MessageActionBar } from "./MessageActionBar";
import { useItemFlags, useMessageOperations } from "./MessageOperationsContext";
import { ReactionChips } from "./ReactionChips";
import { ThreadSummary } from "./ThreadSummary";

export interface MessageItemOperations {
  hoverProps: { onMouseEnter(): void; onMouseLeave(event: MouseEvent<HTMLElement>): void };
  /** The action bar, the pin and bookmark marks and the delete dialog, drawn over the item. */
  chrome: ReactNode;
  /** The inline editor while editing, else null. */
  editor: ReactNode;
  /** How the message's block buttons (poll votes) send their action; null while it cannot. */
  actions: BlockActionDeps | null;
  /** Reaction chips and the thread summary. */
  footer: ReactNode;
}

const NONE: MessageItemOperations = {
  hoverProps: { onMouseEnter: () => {}, onMouseLeave: () => {} },
  chrome: null,
  editor: null,
  actions: null,
  footer: null,
};

function leftIntoChild(event: MouseEvent<HTMLElement>): boolean {
  const next = event.relatedTarget;
  return next instanceof Node && event.currentTarget.contains(next);
}

/** What the operations add to one message item; each item subscribes to its own flags only. */
export function useMessageItemOperations(message: Message): MessageItemOperations {
  const scope = useMessageOperations();
  const flags = useItemFlags(message.id);
  const [deleting, setDeleting] = useState(false);
  const [pickerOpen, setPickerOpen] = useState(false);
  const ops = scope?.operations;
  const id = message.id;

  const onMouseEnter = useCallback(() => ops?.hover.enter(id), [ops, id]);
  const onMouseLeave = useCallback((event: MouseEvent<HTMLElement>) => ops?.hover.leave(id, leftIntoChild(event)), [ops, id]);

  if (!scope || !ops || message.deleted || message._optimistic || message._failed) return NONE;
  const { currentUserId, members } = scope;
  const own = !!currentUserId && message.userId === currentUserId && !message.isBot;
  const setPicker = (open: boolean) => {
    setPickerOpen(open);
    ops.hover.setPicker(open ? id : null);
  };

  const chrome = (
    <>
      {(flags.pinned || flags.bookmarked) && (
        <span className="absolute right-3 top-1 flex gap-1 text-ink-subtle" aria-hidden="true">
          {flags.pinned && <Pin className="size-3" strokeWidth={1.75} data-testid="pin-mark" />}
          {flags.bookmarked && <Bookmark className="size-3" strokeWidth={1.75} data-testid="bookmark-mark" />}
        </span>
      )}
      {(flags.hovered || pickerOpen) && !flags.editing && (
        <MessageActionBar
          message={message}
          own={own}
          pinned={flags.pinned}
          bookmarked={flags.bookmarked}
          pickerOpen={pickerOpen}
          onPickerOpenChange={setPicker}
          onReact={(emoji, fromPicker) => void ops.toggleMessageReaction(id, emoji, fromPicker)}
          onThread={() => ops.openThread(id, message.text)}
          onEdit={() => ops.hover.setEditing(id)}
          onDelete={() => setDeleting(true)}
          onTogglePin={() => void ops.togglePin(id)}
          onToggleBookmark={() => void ops.toggleBookmark(id)}
        />
      )}
      {deleting && (
        <ConfirmDeleteDialog
          open
          title="Delete Message"
          text="Are you sure you want to delete this message? This action cannot be undone."
          onOpenChange={setDeleting}
          onConfirm={() =>
            ops.deleteMessage(id).then(
              () => setDeleting(false),
              (error: unknown) => console.error("Failed to delete message:", error),
            )
          }
        />
      )}
    </>
  );

  const editor = flags.editing ? (
    <InlineEditor
      html={message.text}
      placeholder="Edit message..."
      onCancel={() => ops.hover.setEditing(null)}
      onSave={async (html) => {
        console.log("[MessageItem] Saving edit with content:", html);
        try {
          await ops.editMessage(id, html);
          ops.hover.setEditing(null);
        } catch (error) {
          console.error("Failed to edit message:", error);
          throw error;
        }
      }}
    />
  ) : null;

  const actions: BlockActionDeps = {
    api: ops.api,
    getToken: getStoredToken,
    updateMessage: (messageId, partial) => ops.channelStore.updateMessage(messageId, partial),
  };

  const footer = (
    <>
      <ReactionChips
        targetId={id}
        reactions={message.reactions}
        marks={ops.reactionMarks}
        onToggle={(emoji) => void ops.toggleMessageReaction(id, emoji)}
        onPick={(emoji) => void ops.toggleMessageReaction(id, emoji, true)}
      />
      <ThreadSummary
        count={message.threadCount}
        participantIds={message.threadParticipantIds}
        members={members}
        currentUserId={currentUserId}
        onOpen={() => ops.openThread(id, message.text)}
      />
    </>
  );

  return { hoverProps: { onMouseEnter, onMouseLeave }, chrome, editor, actions, footer };
}
