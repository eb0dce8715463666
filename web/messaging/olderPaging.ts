import type { Message } from "./messageTypes";
import { lowestSeqMessage } from "./messageOrder";

/** How near (px) the top sentinel must come before older history is requested. */
export const SENTINEL_ROOT_MARGIN_PX = 200;
export const SENTINEL_DEBOUNCE_MS = 300;
/** A reader this close (px) to the bottom is following the conversation. */
export const FOLLOW_BOTTOM_PX = 150;

export interface OlderPageTarget {
  beforeSeq: number;
  /** The oldest loaded message: it gets the "Older messages" divider above it. */
  boundaryId: string;
}

/**
 * What to page before: the lowest positive sequence number loaded. Nothing before the
 * first scroll to the bottom (the list would page itself while still empty-looking) or
 * when no loaded message carries a sequence number.
 */
export function olderPageTarget(messages: Iterable<Message>, firstScrollDone: boolean): OlderPageTarget | null {
  if (!firstScrollDone) return null;
  const oldest = lowestSeqMessage(messages);
  if (!oldest || oldest.messageSeq === undefined) return null;
  return { beforeSeq: oldest.messageSeq, boundaryId: oldest.id };
}

export interface ScrollMetrics {
  scrollHeight: number;
  scrollTop: number;
  clientHeight: number;
}

/** Keeps the reader's messages still while a page is added above them. */
export function restoredScrollTop(saved: Pick<ScrollMetrics, "scrollHeight" | "scrollTop">, scrollHeightNow: number): number {
  return saved.scrollTop + (scrollHeightNow - saved.scrollHeight);
}

export function isNearBottom(metrics: ScrollMetrics, within = FOLLOW_BOTTOM_PX): boolean {
  return metrics.scrollHeight - metrics.scrollTop - metrics.clientHeight <= within;
}
