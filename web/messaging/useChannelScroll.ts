import { useCallback, useEffect, useLayoutEffect, useRef, type Dispatch, type RefObject, type SetStateAction } from "react";
import type { ChannelStore } from "./channelStore";
import { isNearBottom, olderPageTarget, restoredScrollTop, SENTINEL_ROOT_MARGIN_PX, type ScrollMetrics } from "./olderPaging";
import type { ReadingAnchor } from "./readingAnchor";
import { createSentinelTrigger } from "./sentinelTrigger";

/** How long the reader's row is held in place after an older page landed above it. */
const HOLD_MS = 1500;

export interface ChannelScrollInput {
  store: ChannelStore;
  channelId: string;
  scrollerRef: RefObject<HTMLElement | null>;
  sentinelRef: RefObject<HTMLElement | null>;
  newestId: string | undefined;
  messageCount: number;
  loading: boolean;
  loadingOlder: boolean;
  getToken(): string | null;
  /** Where the ids that start an older page go (they carry the "Older messages" divider). */
  boundaries: Dispatch<SetStateAction<ReadonlySet<string>>>;
  /** Scrolls to the newest message; the windowed list knows where that really is. */
  toBottom(smooth: boolean): void;
  /** A jump is placing the list, or its bottom is not the newest message: the bottom rules wait. */
  held: boolean;
  /** The top of the list is not the oldest loaded message: the sentinel does not page. */
  olderPagingHeld: boolean;
  /** The message row the reader is looking at, to keep in place while a page lands above it. */
  readingAnchor(): ReadingAnchor | null;
  /** Where to scroll so that row is where it was; null when it is no longer drawn. */
  anchoredScrollTop(anchor: ReadingAnchor): number | null;
  /** Where that row's top is drawn now, from the scroller's top edge; null when not drawn. */
  anchorViewTop(anchor: ReadingAnchor): number | null;
}

/**
 * The list's scroll rules: first jump to the newest message, follow new messages, page
 * older history from the top sentinel and keep the reader's place while a page lands.
 */
export function useChannelScroll(input: ChannelScrollInput): void {
  const { store, channelId, scrollerRef, sentinelRef, newestId, messageCount, loading, loadingOlder, getToken, boundaries, held } = input;
  const firstScrollDone = useRef(false);
  const savedScroll = useRef<(Pick<ScrollMetrics, "scrollHeight" | "scrollTop"> & { anchor: ReadingAnchor | null; viewTop: number | null }) | null>(
    null,
  );
  const toBottom = useRef(input.toBottom);
  toBottom.current = input.toBottom;
  const anchors = useRef(input);
  anchors.current = input;

  useLayoutEffect(() => {
    boundaries(new Set());
    firstScrollDone.current = false;
    savedScroll.current = null;
    holding.current = null;
  }, [channelId, boundaries]);

  const loadOlder = useCallback(() => {
    const snapshot = store.snapshot;
    if (snapshot.channelId !== channelId || snapshot.messages.size === 0) return;
    const target = olderPageTarget(snapshot.messages.values(), firstScrollDone.current);
    const token = getToken();
    if (!target || !token) return;
    const element = scrollerRef.current;
    const anchor = element ? anchors.current.readingAnchor() : null;
    savedScroll.current = element
      ? { scrollHeight: element.scrollHeight, scrollTop: element.scrollTop, anchor, viewTop: anchor ? anchors.current.anchorViewTop(anchor) : null }
      : null;
    void store.loadOlderMessages(channelId, token, target.beforeSeq);
    // A refused load never finishes, so nothing would restore the place it saved.
    if (!store.snapshot.loadingOlder) {
      savedScroll.current = null;
      return;
    }
    boundaries((previous) => new Set(previous).add(target.boundaryId));
  }, [store, channelId, getToken, scrollerRef, boundaries]);

  // While the page is on its way the list still changes above the reader (the "Older
  // messages" divider comes in at once): their row is kept where it was drawn. If they
  // scroll meanwhile, what they see then is the place to keep.
  useLayoutEffect(() => {
    const element = scrollerRef.current;
    const saved = savedScroll.current;
    if (!loadingOlder || !saved || !element) return;
    const drawnAt = saved.anchor ? anchors.current.anchorViewTop(saved.anchor) : null;
    if (element.scrollTop === saved.scrollTop && drawnAt !== null && saved.viewTop !== null) {
      const drift = drawnAt - saved.viewTop;
      if (Math.abs(drift) >= 0.5 && Math.abs(drift) <= element.clientHeight / 2) element.scrollTop += drift;
      saved.scrollTop = element.scrollTop;
      saved.scrollHeight = element.scrollHeight;
      const anchor = anchors.current.readingAnchor();
      if (anchor?.key === saved.anchor?.key) saved.anchor = anchor;
      return;
    }
    const anchor = anchors.current.readingAnchor();
    savedScroll.current = {
      scrollHeight: element.scrollHeight,
      scrollTop: element.scrollTop,
      anchor,
      viewTop: anchor ? anchors.current.anchorViewTop(anchor) : null,
    };
  });

  // Put the reader back where they were once the older page is in the list.
  useLayoutEffect(() => {
    const element = scrollerRef.current;
    const saved = savedScroll.current;
    if (loadingOlder || !saved || !element) return;
    // Rows far above are only estimated until drawn, so the scroll height's growth is a
    // guess; the reader's own row, placed by the list, is exact.
    const anchored = saved.anchor ? anchors.current.anchoredScrollTop(saved.anchor) : null;
    element.scrollTop = anchored ?? restoredScrollTop(saved, element.scrollHeight);
    savedScroll.current = null;
    if (saved.anchor && anchored !== null && saved.viewTop !== null) {
      holding.current = { anchor: saved.anchor, viewTop: saved.viewTop, until: performance.now() + HOLD_MS };
    }
  }, [loadingOlder, scrollerRef]);

  // The rows just above the reader get their real heights as they are first drawn (and the
  // list's own correction for that can miss while its idea of the scroll position is
  // stale), so until that settles the reader's row is put back, as drawn, after every
  // drawing. The reader taking the list, or a jump, ends it.
  const holding = useRef<{ anchor: ReadingAnchor; viewTop: number; until: number } | null>(null);
  useLayoutEffect(() => {
    const hold = holding.current;
    const element = scrollerRef.current;
    if (!hold || !element) return;
    if (held || performance.now() > hold.until) {
      holding.current = null;
      return;
    }
    // Drawn: put it back where it was drawn. Not drawn yet (the list still draws the rows
    // of the old position): put it where the list places it.
    const drawnAt = anchors.current.anchorViewTop(hold.anchor);
    const placed = drawnAt === null ? anchors.current.anchoredScrollTop(hold.anchor) : null;
    const drift = drawnAt !== null ? drawnAt - hold.viewTop : placed !== null ? placed - element.scrollTop : null;
    // Rows settling move the reader's row by a few lines; a move of half a screen or more
    // is someone else scrolling the list.
    if (drift === null || Math.abs(drift) > element.clientHeight / 2) holding.current = null;
    else if (Math.abs(drift) >= 0.5) element.scrollTop += drift;
  });
  useEffect(() => {
    const element = scrollerRef.current;
    if (!element) return;
    const release = () => {
      holding.current = null;
    };
    const events = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
    for (const name of events) element.addEventListener(name, release, { passive: true });
    return () => {
      for (const name of events) element.removeEventListener(name, release);
    };
  }, [scrollerRef, channelId]);

  useLayoutEffect(() => {
    if (!newestId || !scrollerRef.current || loadingOlder || savedScroll.current || held) return;
    toBottom.current(firstScrollDone.current);
    firstScrollDone.current = true;
  }, [channelId, newestId, scrollerRef]);

  useLayoutEffect(() => {
    const element = scrollerRef.current;
    if (!element || loading || loadingOlder || savedScroll.current || held) return;
    if (isNearBottom(element)) toBottom.current(false);
  }, [messageCount, loading, loadingOlder, scrollerRef]);

  // The view itself changing size (the composer below it being set up, or growing as the
  // reader types, or the window) keeps a reader who was at the newest message there.
  useEffect(() => {
    const element = scrollerRef.current;
    if (!element || typeof ResizeObserver === "undefined") return;
    let atBottom = isNearBottom(element);
    const onScroll = () => {
      atBottom = isNearBottom(element);
    };
    const observer = new ResizeObserver(() => {
      const { held: jumping, loadingOlder: paging } = anchors.current;
      if (atBottom && !jumping && !paging && !savedScroll.current && !isNearBottom(element, 1)) {
        toBottom.current(false);
      }
    });
    element.addEventListener("scroll", onScroll, { passive: true });
    observer.observe(element);
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer.disconnect();
    };
  }, [scrollerRef, channelId]);

  // Re-created after each load so a sentinel that stayed in view counts as a new sighting.
  useEffect(() => {
    const root = scrollerRef.current;
    const sentinel = sentinelRef.current;
    if (!root || !sentinel || typeof IntersectionObserver === "undefined") return;
    const trigger = createSentinelTrigger({
      canLoad: () => !anchors.current.olderPagingHeld && !store.snapshot.loadingOlder && store.snapshot.hasMoreMessages,
      load: loadOlder,
    });
    // A notification already queued when the list changed must not start a load with
    // this (outdated) observer: the next observer looks at the new layout.
    let current = true;
    const observer = new IntersectionObserver(
      (entries) => {
        if (current && entries.some((entry) => entry.isIntersecting)) trigger.sighted();
      },
      { root, rootMargin: `${SENTINEL_ROOT_MARGIN_PX}px 0px 0px 0px`, threshold: 0 },
    );
    observer.observe(sentinel);
    return () => {
      current = false;
      observer.disconnect();
      trigger.cancel();
    };
  }, [store, loadOlder, loading, loadingOlder, scrollerRef, sentinelRef]);
}
