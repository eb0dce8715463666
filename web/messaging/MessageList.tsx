import { useCallback, useMemo, useRef } from "react";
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

/**
 * Rows this close to the end are always laid out in full. Everything above them may be
 * skipped by the browser while off screen (`content-visibility: auto`), so a channel of
 * thousands of messages lays out only what the reader sees; the tail keeps the first
 * jump to the bottom exact instead of landing on estimated heights.
 */
export const FULLY_LAID_OUT_TAIL = 80;

// Estimates for rows not laid out yet: a row with its author header (40 px avatar plus
// padding) and a compact one (one line of text). Once drawn, a row keeps its real size.
const SKIPPABLE_HEADER_ROW = "[content-visibility:auto] [contain-intrinsic-size:auto_60px]";
const SKIPPABLE_COMPACT_ROW = "[content-visibility:auto] [contain-intrinsic-size:auto_28px]";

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

  const rowCount = useMemo(() => groups.reduce((count, group) => count + group.rows.length, 0), [groups]);
  let rowIndex = 0;

  return (
    <div className="pb-2">
      {groups.map((group) => (
        <section key={group.day} aria-label={group.label}>
          <div className="sticky top-0 z-10 flex items-center gap-3 bg-surface px-5 py-2" role="separator" aria-label={group.label}>
            <span className="h-px flex-1 bg-hair" />
            <span className="rounded-full border border-hair bg-surface px-3 py-0.5 text-xs font-medium text-ink-muted">{group.label}</span>
            <span className="h-px flex-1 bg-hair" />
          </div>
          {group.rows.map(({ item, showHeader }) => {
            const skippable = rowIndex++ < rowCount - FULLY_LAID_OUT_TAIL;
            return (
              <div key={item.message.id} className={skippable ? (showHeader ? SKIPPABLE_HEADER_ROW : SKIPPABLE_COMPACT_ROW) : undefined}>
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
              </div>
            );
          })}
        </section>
      ))}
    </div>
  );
}
