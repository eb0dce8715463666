import { memo, useCallback, useMemo, useRef, useState, type CSSProperties, type ReactNode } from "react";
import { useStore } from "zustand";
import { defaultRangeExtractor, measureElement, observeElementRect, useVirtualizer, type Range, type Virtualizer } from "@tanstack/react-virtual";
import { Spinner } from "../app/ui/Spinner";
import type { ChatMember } from "./authors";
import { foldCallNotices } from "./callNotices";
import type { ChannelStore } from "./channelStore";
import { regroup, type GroupedItems } from "./dayGroups";
import { rowHeights } from "./heightCache";
import { buildRows, estimateRowHeight, stickyDayIndex, type ListRow } from "./listRows";
import { MessageItem } from "./MessageItem";
import { anchoredScrollTop, readingAnchor } from "./readingAnchor";
import type { Message } from "./messageTypes";
import { gapBeforeId, jumpState } from "./messageJump";
import { useChannelScroll } from "./useChannelScroll";
import { useMessageJump } from "./useMessageJump";
import { useUtcDay } from "./useUtcDay";

export interface MessageListProps {
  store: ChannelStore;
  channelId: string;
  /** The channel's messages in order; empty while loading. */
  messages: readonly Message[];
  loading: boolean;
  loadingOlder: boolean;
  error: string | null;
  /** The channel introduction at the top of history. */
  intro: ReactNode;
  /** The workspace's members (mentions, presence); authors come from the user lookup. */
  members: ReadonlyMap<string, ChatMember>;
  currentUserId: string | null;
  getToken(): string | null;
  onRetry(messageId: string): void;
  onOpenProfile(userId: string): void;
}

/** Rows drawn beyond the visible ones, so a quick scroll or a wheel step shows no blank. */
const OVERSCAN = 8;
const LIST_PADDING_END = 8;

type ListVirtualizer = Virtualizer<HTMLDivElement, HTMLDivElement>;

// Before the scroller is laid out (or where nothing is, as in a test document) the list
// takes itself as one window tall, so the first drawing already holds rows.
const observeListRect: typeof observeElementRect<HTMLDivElement> = (instance, callback) =>
  observeElementRect(instance, (rect) =>
    callback(rect.height > 0 ? rect : { width: rect.width, height: typeof window === "undefined" ? 800 : window.innerHeight }),
  );

/** Measures a drawn row and keeps its height by row key and list width. */
function measureRow(element: HTMLDivElement, entry: ResizeObserverEntry | undefined, instance: ListVirtualizer): number {
  const height = measureElement(element, entry, instance);
  const key = element.dataset.rowKey;
  if (key) rowHeights.set(instance.scrollRect?.width ?? 0, key, height);
  return height;
}

/**
 * The scrolling list of the open channel. Only the rows near the visible part are in the
 * document; each is measured once when drawn and its height kept by message id, so rows
 * far away are placed at their real height. The day divider of the top row stays pinned.
 */
export function MessageList(props: MessageListProps) {
  const { store, channelId, messages, loading, loadingOlder, error, intro, currentUserId, getToken, onRetry, onOpenProfile } = props;
  const scrollerRef = useRef<HTMLDivElement>(null);
  const sentinelRef = useRef<HTMLDivElement>(null);
  const headerRef = useRef<HTMLDivElement>(null);
  const now = useUtcDay();
  const [boundaries, setBoundaries] = useState<ReadonlySet<string>>(() => new Set());

  const items = useMemo(() => foldCallNotices(messages), [messages]);
  const previous = useRef<GroupedItems | null>(null);
  const groups = useMemo(() => {
    const next = regroup(previous.current, items, now);
    previous.current = { items, groups: next, now };
    return next;
  }, [items, now]);

  const gap = useStore(jumpState, (state) => state.gaps.get(channelId) ?? null);
  // Placed by the shown items: a call notice folded into its card has no row to stand above.
  const gapAbove = useMemo(() => (gap === null ? null : gapBeforeId(items.map((item) => item.message), gap)), [items, gap]);
  const gapSide = gap?.side ?? "older";
  const gapPlacement = useMemo(() => (gapAbove === null ? null : { beforeId: gapAbove, side: gapSide }), [gapAbove, gapSide]);
  const list = useMemo(() => buildRows(groups, boundaries, gapPlacement), [groups, boundaries, gapPlacement]);
  const { rows, dayIndexes } = list;

  const [scrollMargin, setScrollMargin] = useState(0);
  const header = useCallback((element: HTMLDivElement | null) => {
    headerRef.current = element;
    if (!element || typeof ResizeObserver === "undefined") return;
    setScrollMargin(element.offsetHeight);
    const observer = new ResizeObserver(() => setScrollMargin(element.offsetHeight));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const sticky = useRef<number | null>(null);
  const rangeExtractor = useCallback(
    (range: Range) => {
      const active = stickyDayIndex(dayIndexes, range.startIndex);
      sticky.current = active;
      const indexes = defaultRangeExtractor(range);
      return active === null || indexes.includes(active) ? indexes : [active, ...indexes];
    },
    [dayIndexes],
  );

  // The list recomputes every row's place whenever the key function changes, so it and the
  // size guess change only with the rows: a scroll, a hover or a measurement re-renders the
  // list without walking thousands of rows again.
  const instance = useRef<ListVirtualizer | null>(null);
  const getItemKey = useCallback((index: number) => (rows[index] as ListRow).key, [rows]);
  // Rows placed below a measured one are placed again from there, thousands at a time: each
  // row's guess is worked out once per list and width, then read from the table.
  const guesses = useMemo(() => ({ width: Number.NaN, sizes: new Float64Array(rows.length) }), [rows]);
  const estimateSize = useCallback(
    (index: number) => {
      const width = instance.current?.scrollRect?.width ?? 0;
      if (width !== guesses.width) {
        guesses.sizes.fill(0);
        guesses.width = width;
      }
      const known = guesses.sizes[index];
      if (known) return known;
      const row = rows[index] as ListRow;
      const size = rowHeights.get(width, row.key) ?? estimateRowHeight(row);
      guesses.sizes[index] = size;
      return size;
    },
    [rows, guesses],
  );
  const getScrollElement = useCallback(() => scrollerRef.current, []);
  const virtualizer: ListVirtualizer = useVirtualizer<HTMLDivElement, HTMLDivElement>({
    count: loading || error ? 0 : rows.length,
    getScrollElement,
    estimateSize,
    getItemKey,
    measureElement: measureRow,
    observeElementRect: observeListRect,
    rangeExtractor,
    overscan: OVERSCAN,
    scrollMargin,
    paddingEnd: LIST_PADDING_END,
  });
  instance.current = virtualizer;

  const jump = useMessageJump({ store, channelId, messages, loading, gap, list, virtualizer, currentUserId, getToken });
  useChannelScroll({
    store,
    channelId,
    scrollerRef,
    sentinelRef,
    newestId: messages[messages.length - 1]?.id,
    messageCount: messages.length,
    loading,
    loadingOlder,
    getToken,
    boundaries: setBoundaries,
    toBottom: (smooth) => virtualizer.scrollToEnd({ behavior: smooth ? "smooth" : "auto" }),
    held: jump.bottomHeld,
    // On the newer side of a gap the gap row pages, and what lies above it is not the top.
    olderPagingHeld: gapPlacement?.side === "newer",
    readingAnchor: () => {
      const element = scrollerRef.current;
      const drawn = virtualizer.getVirtualItems().filter((item) => rows[item.index]?.kind === "message");
      return element ? readingAnchor(drawn, element.scrollTop) : null;
    },
    anchoredScrollTop: (anchor) => {
      virtualizer.getTotalSize();
      const index = list.indexOf.get(anchor.key);
      return index === undefined ? null : anchoredScrollTop(anchor, () => virtualizer.measurementsCache[index]?.start);
    },
    anchorViewTop: (anchor) => {
      const element = scrollerRef.current;
      const row = [...(element?.querySelectorAll<HTMLElement>("[data-row-key]") ?? [])].find((drawn) => drawn.dataset.rowKey === anchor.key);
      return element && row ? row.getBoundingClientRect().top - element.getBoundingClientRect().top : null;
    },
  });

  const virtualRows = virtualizer.getVirtualItems();

  return (
    <div ref={scrollerRef} className="min-h-0 flex-1 overflow-y-auto [overflow-anchor:none]" data-testid="message-scroller">
      <div ref={header}>
        {/* A fixed slot: the status coming and going must not move the rows under the reader. */}
        <div className="flex h-8 items-center justify-center">
          {loadingOlder && (
            <div role="status" className="flex items-center gap-2 text-xs text-ink-muted">
              <Spinner /> Loading older messages...
            </div>
          )}
        </div>
        <div ref={sentinelRef} aria-hidden="true" className="h-px" />
        {/* Above a gap the top of the list is not the beginning of the channel. */}
        {gapPlacement?.side === "newer" ? null : intro}
      </div>
      {loading ? (
        <MessageSkeleton />
      ) : error ? (
        <p role="alert" className="mx-5 my-3 rounded-md bg-danger-soft px-3 py-2 text-sm text-danger">
          Error: {error}
        </p>
      ) : (
        <div className="relative w-full" style={{ height: virtualizer.getTotalSize() }}>
          {virtualRows.map((virtualRow) => {
            const row = rows[virtualRow.index];
            if (!row) return null;
            const pinned = virtualRow.index === sticky.current;
            const style: CSSProperties = pinned
              ? { position: "sticky", top: 0, zIndex: 10 }
              : { position: "absolute", top: 0, left: 0, width: "100%", transform: `translateY(${virtualRow.start - scrollMargin}px)` };
            return (
              <div key={virtualRow.key} data-index={virtualRow.index} data-row-key={row.key} ref={virtualizer.measureElement} style={style}>
                {row.kind === "message" ? (
                  <MessageItem
                    message={row.item.message}
                    call={row.item.call}
                    showHeader={row.showHeader}
                    currentUserId={currentUserId}
                    channelId={channelId}
                    store={store}
                    highlighted={jump.litId === row.key}
                    onRetry={onRetry}
                    onOpenProfile={onOpenProfile}
                  />
                ) : (
                  <DividerRow row={row} />
                )}
              </div>
            );
          })}
        </div>
      )}
    </div>
  );
}

const DividerRow = memo(function DividerRow({ row }: { row: Exclude<ListRow, { kind: "message" }> }) {
  switch (row.kind) {
    case "day":
      return (
        <div className="flex items-center gap-3 bg-surface px-5 py-2" role="separator" aria-label={row.label}>
          <span className="h-px flex-1 bg-hair" />
          <span className="rounded-full border border-hair bg-surface px-3 py-0.5 text-xs font-medium text-ink-muted">{row.label}</span>
          <span className="h-px flex-1 bg-hair" />
        </div>
      );
    case "older":
      return (
        <div role="separator" className="flex items-center gap-3 px-5 py-2 text-xs text-ink-subtle">
          <span className="h-px flex-1 bg-hair" />
          Older messages
          <span className="h-px flex-1 bg-hair" />
        </div>
      );
    case "gap":
      return (
        <div role="status" className="flex h-14 items-center justify-center gap-2 text-xs text-ink-muted">
          <Spinner /> Loading newer messages...
        </div>
      );
  }
});

function MessageSkeleton() {
  return (
    <div aria-busy="true" aria-label="Loading messages" className="animate-pulse space-y-5 px-5 py-4 motion-reduce:animate-none">
      {[0.7, 0.45, 0.85, 0.6].map((width, index) => (
        <div key={index} className="flex gap-3">
          <div className="size-10 shrink-0 rounded-md bg-surface-sunken" />
          <div className="flex-1 space-y-2">
            <div className="h-3 w-32 rounded bg-surface-sunken" />
            <div className="h-3 rounded bg-surface-sunken" style={{ width: `${width * 100}%` }} />
          </div>
        </div>
      ))}
    </div>
  );
}
