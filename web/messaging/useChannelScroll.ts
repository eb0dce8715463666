import { useCallback, useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import type { ChannelStore } from "./channelStore";
import { isNearBottom, olderPageTarget, restoredScrollTop, SENTINEL_ROOT_MARGIN_PX, type ScrollMetrics } from "./olderPaging";
import { createSentinelTrigger } from "./sentinelTrigger";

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
}

function scrollToBottom(element: HTMLElement, smooth: boolean): void {
  if (smooth && typeof element.scrollTo === "function") element.scrollTo({ top: element.scrollHeight, behavior: "smooth" });
  else element.scrollTop = element.scrollHeight;
}

/**
 * The list's scroll rules: first jump to the newest message, follow new messages, page
 * older history from the top sentinel and keep the reader's place while a page lands.
 * Answers the ids that start an older page (they carry the "Older messages" divider).
 */
export function useChannelScroll(input: ChannelScrollInput): ReadonlySet<string> {
  const { store, channelId, scrollerRef, sentinelRef, newestId, messageCount, loading, loadingOlder, getToken } = input;
  const [boundaries, setBoundaries] = useState<ReadonlySet<string>>(() => new Set());
  const firstScrollDone = useRef(false);
  const savedScroll = useRef<Pick<ScrollMetrics, "scrollHeight" | "scrollTop"> | null>(null);

  useLayoutEffect(() => {
    setBoundaries(new Set());
    firstScrollDone.current = false;
    savedScroll.current = null;
  }, [channelId]);

  const loadOlder = useCallback(() => {
    const snapshot = store.snapshot;
    if (snapshot.channelId !== channelId || snapshot.messages.size === 0) return;
    const target = olderPageTarget(snapshot.messages.values(), firstScrollDone.current);
    const token = getToken();
    if (!target || !token) return;
    const element = scrollerRef.current;
    savedScroll.current = element ? { scrollHeight: element.scrollHeight, scrollTop: element.scrollTop } : null;
    void store.loadOlderMessages(channelId, token, target.beforeSeq);
    // A refused load never finishes, so nothing would restore the place it saved.
    if (!store.snapshot.loadingOlder) {
      savedScroll.current = null;
      return;
    }
    setBoundaries((previous) => new Set(previous).add(target.boundaryId));
  }, [store, channelId, getToken, scrollerRef]);

  // Put the reader back where they were once the older page is in the list.
  useLayoutEffect(() => {
    const element = scrollerRef.current;
    if (loadingOlder || !savedScroll.current || !element) return;
    element.scrollTop = restoredScrollTop(savedScroll.current, element.scrollHeight);
    savedScroll.current = null;
  }, [loadingOlder, scrollerRef]);

  useLayoutEffect(() => {
    const element = scrollerRef.current;
    if (!newestId || !element || loadingOlder || savedScroll.current) return;
    scrollToBottom(element, firstScrollDone.current);
    firstScrollDone.current = true;
  }, [channelId, newestId, scrollerRef]);

  useLayoutEffect(() => {
    const element = scrollerRef.current;
    if (!element || loading || loadingOlder || savedScroll.current) return;
    if (isNearBottom(element)) scrollToBottom(element, false);
  }, [messageCount, loading, loadingOlder, scrollerRef]);

  // Re-created after each load so a sentinel that stayed in view counts as a new sighting.
  useEffect(() => {
    const root = scrollerRef.current;
    const sentinel = sentinelRef.current;
    if (!root || !sentinel || typeof IntersectionObserver === "undefined") return;
    const trigger = createSentinelTrigger({
      canLoad: () => !store.snapshot.loadingOlder && store.snapshot.hasMoreMessages,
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

  return boundaries;
}
