import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { Virtualizer } from "@tanstack/react-virtual";
import { chatApi } from "../api/chatApiClient";
import type { ChannelStore } from "./channelStore";
import type { ListRows } from "./listRows";
import { rowForMessage, type GapSide } from "./listRows";
import { gapFillDue } from "./gapReach";
import { anchoredScrollTop, readingAnchor, type ReadingAnchor } from "./readingAnchor";
import { centringStep, fillGap, JUMP_HIGHLIGHT_MS, jumpState, loadAroundMessage, setGap, takeJumpRequest, type HistoryGap, type JumpEndpoints } from "./messageJump";
import type { Message } from "./messageTypes";

/** After a failed fill the gap row waits this long before it asks again. */
const GAP_RETRY_MS = 2000;
/** How long the reader's row is held in place after a page landed above it. */
const HOLD_MS = 1500;

/** Where a drawn row's top is, from the scroller's top edge; null when it is not drawn. */
function drawnTop(element: HTMLElement, key: string): number | null {
  const row = [...element.querySelectorAll<HTMLElement>("[data-row-key]")].find((drawn) => drawn.dataset.rowKey === key);
  return row ? row.getBoundingClientRect().top - element.getBoundingClientRect().top : null;
}

export interface MessageJumpInput {
  store: ChannelStore;
  channelId: string;
  messages: readonly Message[];
  loading: boolean;
  gap: HistoryGap | null;
  list: ListRows;
  virtualizer: Virtualizer<HTMLDivElement, HTMLDivElement>;
  currentUserId: string | null;
  getToken(): string | null;
  api?: JumpEndpoints;
}

export interface MessageJump {
  /** The message lit after a jump, for 2 seconds. */
  litId: string | null;
  /** A jump is loading or placing its message: the list must not run to the bottom meanwhile. */
  placing: boolean;
  /** The list ends at a gap (the reader is on its older side): its bottom is not the newest message. */
  bottomHeld: boolean;
}

/**
 * Carries out jumps asked for with `requestMessageJump`: once the channel shows, the
 * message is centred and lit, after its surrounding page is loaded when the channel did
 * not hold it. The gap that leaves above the newer history is filled as the reader nears it.
 */
export function useMessageJump(input: MessageJumpInput): MessageJump {
  const { store, channelId, messages, loading, gap, list, virtualizer, currentUserId, getToken, api = chatApi } = input;
  const request = useStore(jumpState, (state) => state.request);
  const [target, setTarget] = useState<string | null>(null);
  const [litId, setLitId] = useState<string | null>(null);

  useEffect(() => {
    setTarget(null);
    setLitId(null);
    // A gap outlives the view only with the cached history it belongs to.
    if (!store.snapshot.channelCache.has(channelId)) setGap(channelId, null);
  }, [channelId, store]);

  // The store may take up the channel after the view did, and a cached channel opens
  // without a loading phase: the render its messages bring reads the store's channel anew.
  const storeChannelId = store.snapshot.channelId;
  useEffect(() => {
    if (!request || request.channelId !== channelId || loading || storeChannelId !== channelId) return;
    takeJumpRequest(request);
    const { messageId } = request;
    setTarget(messageId);
    if (store.snapshot.messages.has(messageId)) return;
    const token = getToken();
    if (!token) {
      setTarget(null);
      return;
    }
    void loadAroundMessage(store, api, channelId, token, messageId).then((result) => {
      if (result.kind === "loaded") setGap(channelId, result.gap);
      else setTarget((current) => (current === messageId ? null : current));
    });
  }, [request, channelId, loading, store, storeChannelId, getToken, api]);

  // The list settles a scroll to a row once its place holds for a couple of frames, but on
  // a busy machine the rows around it may be drawn, and get their real heights, only after
  // that: while the message is lit it is centred again whenever that moved it.
  const centring = useRef<{ key: string; until: number; settled: boolean } | null>(null);
  const centreRow = useCallback(
    (key: string, until: number, index: number) => {
      const next = { key, until, settled: false };
      centring.current = next;
      virtualizer.scrollToIndex(index, { align: "center", onSettled: () => (next.settled = true) });
    },
    [virtualizer],
  );

  // Centre the message as soon as its row is in the list. A message loaded on the side of
  // the gap the list does not show brings that side in first.
  useLayoutEffect(() => {
    if (!target) return;
    const seq = store.snapshot.messages.get(target)?.messageSeq;
    if (gap && seq !== undefined) {
      const side: GapSide = seq > gap.afterSeq ? "newer" : "older";
      if (side !== (gap.side ?? "older")) {
        setGap(channelId, { ...gap, side });
        return;
      }
    }
    const index = rowForMessage(list, messages.map((message) => message.id), target);
    if (index === null) return;
    const key = list.rows[index]?.key ?? null;
    if (key !== null) centreRow(key, performance.now() + JUMP_HIGHLIGHT_MS, index);
    setLitId(key);
    setTarget(null);
  }, [target, list, messages, gap, channelId, store, centreRow]);

  useLayoutEffect(() => {
    const centre = centring.current;
    const element = virtualizer.scrollElement;
    if (!centre?.settled || !element) return;
    const index = list.indexOf.get(centre.key);
    const wanted = index === undefined ? undefined : virtualizer.getOffsetForIndex(index, "center")?.[0];
    const step = wanted === undefined || performance.now() > centre.until ? "left" : centringStep(wanted, element.scrollTop, element.clientHeight);
    if (step === "left") centring.current = null;
    else if (step === "recentre") centreRow(centre.key, centre.until, index as number);
  });

  // The reader's own new message is at the newest end: a reader on the older side of a gap
  // is taken there to see it.
  const newest = messages[messages.length - 1];
  const lastNewestId = useRef<string | undefined>(undefined);
  const toNewest = useRef(false);
  useEffect(() => {
    const previous = lastNewestId.current;
    lastNewestId.current = newest?.id;
    if (!newest || previous === undefined || previous === newest.id || !gap || gap.side === "newer") return;
    if (currentUserId !== null && newest.userId === currentUserId) {
      toNewest.current = true;
      setGap(channelId, { ...gap, side: "newer" });
    }
  }, [newest, gap, currentUserId, channelId]);
  useLayoutEffect(() => {
    if (!toNewest.current || gap?.side !== "newer") return;
    toNewest.current = false;
    virtualizer.scrollToEnd();
  }, [list, gap, virtualizer]);

  useEffect(() => {
    if (!litId) return;
    const timer = setTimeout(() => setLitId(null), JUMP_HIGHLIGHT_MS);
    return () => clearTimeout(timer);
  }, [litId]);

  // A reader on the newer side has the gap above them: the page it brings in, and the
  // older history coming into the list once it closes, must not push what they read down.
  // The anchor is read after every drawing and put back after the rows changed; then,
  // while the rows above get their real heights (the list's own correction for that misses
  // while its idea of the scroll position is stale), the row is held where it was drawn.
  const filling = useRef(false);
  const anchor = useRef<{ anchor: ReadingAnchor; list: ListRows; viewTop: number | null } | null>(null);
  const holding = useRef<{ key: string; viewTop: number; until: number; latest: number } | null>(null);
  useLayoutEffect(() => {
    const element = virtualizer.scrollElement;
    if (!element) return;
    const before = anchor.current;
    const hold = holding.current;
    if (before && before.list !== list) {
      const gapIndex = before.list.gapIndex;
      const anchorIndex = before.list.rows.findIndex((row) => row.key === before.anchor.key);
      if (gapIndex !== null && anchorIndex > gapIndex) {
        const measurements = virtualizer.measurementsCache;
        const index = list.rows.findIndex((row) => row.key === before.anchor.key);
        const top = anchoredScrollTop(before.anchor, () => (index >= 0 ? measurements[index]?.start : undefined));
        if (top !== null && Math.abs(top - element.scrollTop) >= 1) element.scrollTop = top;
        if (top !== null && before.viewTop !== null) {
          const now = performance.now();
          holding.current = { key: before.anchor.key, viewTop: before.viewTop, until: now + HOLD_MS, latest: now + 4 * HOLD_MS };
        }
      }
    } else if (hold) {
      // Not drawn yet: the list still draws the rows of the old position, and a starved
      // browser may take a while to catch up; the hold counts from the row's drawing.
      const drawnAt = drawnTop(element, hold.key);
      const drift = drawnAt === null ? 0 : drawnAt - hold.viewTop;
      if (drawnAt === null) hold.until = Math.min(hold.latest, performance.now() + HOLD_MS);
      // Rows settling move it by a few lines; half a screen or more is the reader scrolling.
      if (performance.now() > hold.until || Math.abs(drift) > element.clientHeight / 2) holding.current = null;
      else if (Math.abs(drift) >= 0.5) element.scrollTop += drift;
    }
    // Only a reader below a gap needs it kept (and the drawn place costs a layout).
    const gapIndex = list.gapIndex;
    if (gapIndex === null) {
      anchor.current = null;
      return;
    }
    // Messages are what the reader reads: the gap row itself may move out of sight.
    const drawnRows = virtualizer.getVirtualItems().filter((row) => row.index > gapIndex && list.rows[row.index]?.kind === "message");
    const next = drawnRows.length > 0 ? readingAnchor(drawnRows, element.scrollTop) : null;
    anchor.current = next ? { anchor: next, list, viewTop: drawnTop(element, next.key) } : null;
  });
  const scrollElement = virtualizer.scrollElement;
  useEffect(() => {
    if (!scrollElement) return;
    const release = () => {
      holding.current = null;
      centring.current = null;
    };
    const events = ["wheel", "touchstart", "pointerdown", "keydown"] as const;
    for (const name of events) scrollElement.addEventListener(name, release, { passive: true });
    return () => {
      for (const name of events) scrollElement.removeEventListener(name, release);
    };
  }, [scrollElement]);

  // Fill the gap a page at a time as the reader nears it.
  const retryAt = useRef(0);
  const [retryTick, setRetryTick] = useState(0);
  const gapRow = list.gapIndex === null ? undefined : virtualizer.getVirtualItems().find((row) => row.index === list.gapIndex);
  const viewTop = virtualizer.scrollOffset ?? 0;
  const viewHeight = virtualizer.scrollRect?.height ?? 0;
  const fillDue =
    gap !== null &&
    target === null &&
    gapRow !== undefined &&
    gapFillDue({ side: gap.side ?? "older", gapStart: gapRow.start, gapEnd: gapRow.end, viewTop, viewBottom: viewTop + viewHeight });
  useEffect(() => {
    if (!gap || !fillDue || filling.current || Date.now() < retryAt.current) return;
    // The list learns of a scroll a frame late: a page that just landed may have moved the
    // reader away from the gap already.
    const element = virtualizer.scrollElement;
    const placed = list.gapIndex === null ? undefined : virtualizer.measurementsCache[list.gapIndex];
    if (!element || !placed) return;
    const view = { viewTop: element.scrollTop, viewBottom: element.scrollTop + element.clientHeight };
    if (!gapFillDue({ side: gap.side ?? "older", gapStart: placed.start, gapEnd: placed.end, ...view })) return;
    const token = getToken();
    if (!token || store.snapshot.channelId !== channelId) return;
    filling.current = true;
    void fillGap(store, channelId, token, gap).then((next) => {
      filling.current = false;
      if (next !== "failed") {
        setGap(channelId, next);
        return;
      }
      retryAt.current = Date.now() + GAP_RETRY_MS;
      setTimeout(() => setRetryTick((tick) => tick + 1), GAP_RETRY_MS);
    });
  }, [gap, fillDue, retryTick, store, channelId, getToken, virtualizer, list]);

  return { litId, placing: target !== null, bottomHeld: target !== null || (gap !== null && gap.side !== "newer") };
}
