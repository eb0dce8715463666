import { Fragment, memo, useCallback, useMemo, useRef } from "react";
import { messageAuthor, type Author, type ChatMember } from "./authors";
import { foldCallNotices, type DisplayItem } from "./callNotices";
import { regroup, type DayGroup } from "./dayGroups";
import { MessageItem } from "./MessageItem";
import type { Message } from "./messageTypes";

export interface MessageListProps {
  messages: readonly Message[];
  members: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
  boundaries: ReadonlySet<string>;
  now: number;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

export function MessageList({ messages, members, currentUserId, boundaries, now, onRetry, onOpenProfile }: MessageListProps) {
  const items = useMemo(() => foldCallNotices(messages), [messages]);
  const previous = useRef<{ items: readonly DisplayItem[]; groups: DayGroup[] } | null>(null);
  const groups = useMemo(() => {
    const next = regroup(previous.current, items, now);
    previous.current = { items, groups: next };
    return next;
  }, [items, now]);

  // One author record per person, so memoised items are not redrawn for a new object.
  const authors = useMemo(() => new Map<string, Author>(), [members, currentUserId]);
  const authorOf = useCallback(
    (message: Message): Author => {
      const key = `${message.isBot ? "bot" : "user"}:${message.userId}:${message.botName ?? ""}`;
      let author = authors.get(key);
      if (!author) {
        author = messageAuthor(message, members, currentUserId);
        authors.set(key, author);
      }
      return author;
    },
    [authors, members, currentUserId],
  );

  return (
    <div className="pb-2">
      {groups.map((group) => (
        <DayGroupView
          key={group.day}
          group={group}
          boundaries={boundaries}
          authorOf={authorOf}
          onRetry={onRetry}
          onOpenProfile={onOpenProfile}
        />
      ))}
    </div>
  );
}

interface DayGroupViewProps {
  group: DayGroup;
  boundaries: ReadonlySet<string>;
  authorOf(message: Message): Author;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

// A day is drawn again only when its own rows or their "Older messages" dividers
// change: a live message, an older page or an edit then walks one or two days, not
// every row of a long history.
function sameDayView(a: DayGroupViewProps, b: DayGroupViewProps): boolean {
  if (a.group !== b.group) return false;
  if (a.authorOf !== b.authorOf || a.onRetry !== b.onRetry || a.onOpenProfile !== b.onOpenProfile) return false;
  if (a.boundaries === b.boundaries) return true;
  return a.group.rows.every(({ item }) => a.boundaries.has(item.message.id) === b.boundaries.has(item.message.id));
}

const DayGroupView = memo(function DayGroupView({ group, boundaries, authorOf, onRetry, onOpenProfile }: DayGroupViewProps) {
  return (
    <section aria-label={group.label}>
      <div className="sticky top-0 z-10 flex items-center gap-3 bg-surface px-5 py-2" role="separator" aria-label={group.label}>
        <span className="h-px flex-1 bg-hair" />
        <span className="rounded-full border border-hair bg-surface px-3 py-0.5 text-xs font-medium text-ink-muted">{group.label}</span>
        <span className="h-px flex-1 bg-hair" />
      </div>
      {group.rows.map(({ item, showHeader }) => (
        <Fragment key={item.message.id}>
          {boundaries.has(item.message.id) && (
            <div role="separator" className="flex items-center gap-3 px-5 py-2 text-xs text-ink-subtle">
              <span className="h-px flex-1 bg-hair" />
              Older messages
              <span className="h-px flex-1 bg-hair" />
            </div>
          )}
          <MessageItem
            message={item.message}
            call={item.call}
            showHeader={showHeader}
            author={authorOf(item.message)}
            onRetry={onRetry}
            onOpenProfile={onOpenProfile}
          />
        </Fragment>
      ))}
    </section>
  );
}, sameDayView);
