import { X } from "lucide-react";
import { lazy, Suspense, useEffect, useLayoutEffect, useMemo, useRef, useState } from "react";
import { useStore } from "zustand";
import type { ChatMember } from "../authors";
import type { MessageOperations } from "../operations/messageOperations";
import { MessageText } from "../render/MessageText";
import { replyCountLabel } from "./replyRules";
import { ThreadReplyItem } from "./ThreadReplyItem";

export interface ThreadPanelProps {
  operations: MessageOperations;
  members: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
}

// The reply editor loads with the composer's chunk, on the first thread opened.
const ThreadComposer = lazy(() => import("../composer/ThreadComposer"));

/** Beside the channel: the selected message's replies and a composer for more. */
export function ThreadPanel({ operations, members, currentUserId }: ThreadPanelProps) {
  const { selected, replies, loading } = useStore(operations.threads.state);
  const memberList = useMemo(() => [...members.values()], [members]);
  const [open, setOpen] = useState(false);
  useEffect(() => {
    if (!selected) {
      setOpen(false);
      return;
    }
    const frame = requestAnimationFrame(() => setOpen(true));
    return () => cancelAnimationFrame(frame);
  }, [selected]);
  if (!selected) return null;
  return (
    <aside
      aria-label="Thread"
      className="h-full shrink-0 overflow-hidden border-l border-hair bg-surface motion-reduce:transition-none"
      style={{ width: open ? "min(100%, 380px)" : 0, transition: "width 0.28s ease" }}
    >
      <div className="flex h-full flex-col" style={{ width: "min(100vw, 380px)" }}>
        <header className="flex h-14 shrink-0 items-center justify-between border-b border-hair px-4">
          <div>
            <h2 className="text-sm font-semibold text-ink">Thread</h2>
            <p className="text-xs text-ink-muted">Conversation thread</p>
          </div>
          <button
            type="button"
            aria-label="Close thread"
            title="Close thread"
            onClick={() => operations.threads.close()}
            className="rounded-md p-1.5 text-ink-muted hover:bg-surface-sunken hover:text-ink"
          >
            <X className="size-4" strokeWidth={1.75} />
          </button>
        </header>
        <ReplyList operations={operations} members={members} currentUserId={currentUserId} channelId={selected.channelId} parentText={selected.messageText} replies={replies} loading={loading} />
        <Suspense fallback={<div className="h-28 shrink-0 border-t border-hair" aria-busy="true" />}>
          <ThreadComposer
            channelId={selected.channelId}
            parentId={selected.messageId}
            members={memberList}
            sendReply={(html, attachments) => void operations.threads.sendReply(html, attachments)}
          />
        </Suspense>
      </div>
    </aside>
  );
}

function ReplyList({
  operations,
  members,
  currentUserId,
  channelId,
  parentText,
  replies,
  loading,
}: ThreadPanelProps & { channelId: string; parentText: string; replies: ReturnType<MessageOperations["threads"]["state"]["getState"]>["replies"]; loading: boolean }) {
  const scroller = useRef<HTMLDivElement>(null);
  const shown = useRef(0);
  // Jump to the end whenever the list grows.
  useLayoutEffect(() => {
    if (replies.length > shown.current && scroller.current) scroller.current.scrollTop = scroller.current.scrollHeight;
    shown.current = replies.length;
  }, [replies.length]);
  return (
    <div ref={scroller} className="min-h-0 flex-1 overflow-y-auto py-3">
      <div className="px-4 pb-3">
        <p className="text-xs font-medium uppercase tracking-wide text-ink-subtle">Original message</p>
        <MessageText text={parentText} className="mt-1 line-clamp-2" />
      </div>
      {replies.length === 0 ? (
        loading ? (
          <p className="px-4 text-sm text-ink-muted">Loading replies...</p>
        ) : (
          <div className="px-4 text-center">
            <p className="text-sm font-medium text-ink">No replies yet</p>
            <p className="text-xs text-ink-muted">Start the conversation!</p>
          </div>
        )
      ) : (
        <>
          <div role="separator" className="flex items-center gap-3 px-4 py-1 text-xs text-ink-subtle">
            <span>{replyCountLabel(replies.length)}</span>
            <span className="h-px flex-1 bg-hair" />
          </div>
          {replies.map((reply) => (
            <ThreadReplyItem key={reply.id} reply={reply} channelId={channelId} operations={operations} members={members} currentUserId={currentUserId} />
          ))}
        </>
      )}
    </div>
  );
}
