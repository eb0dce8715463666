import { createStore } from "zustand/vanilla";
import type { MessageEndpoints } from "../api/chat/messages";
import { navigateTo, pathWithParams } from "../api/session/navigation";
import type { ChannelStore } from "./channelStore";
import { highestSeq } from "./messageOrder";
import type { GapSide } from "./listRows";
import type { Message } from "./messageTypes";
import { CATCH_UP_PAGE_SIZE } from "./channelStore";

/** How long a message reached by a jump stays lit. */
export const JUMP_HIGHLIGHT_MS = 2000;

export interface JumpRequest {
  channelId: string;
  messageId: string;
  /** Tells two jumps to the same message apart. */
  serial: number;
}

/**
 * Messages not loaded between the page around a jump target and the newer history the
 * channel already had: the list shows one row for them and fills it as the reader nears.
 */
export interface HistoryGap {
  /** Everything up to this sequence number is loaded below the gap's upper edge... */
  afterSeq: number;
  /** ...and this is the lowest loaded number above the gap. */
  untilSeq: number;
  /** The side the reader is on and the list shows; the older one (around the jump) when absent. */
  side?: GapSide;
}

interface JumpState {
  request: JumpRequest | null;
  gaps: ReadonlyMap<string, HistoryGap>;
}

export const jumpState = createStore<JumpState>(() => ({ request: null, gaps: new Map() }));
let serial = 0;

/** Asks the channel view to centre and light a message once its channel is open. */
export function requestMessageJump(channelId: string, messageId: string): void {
  serial += 1;
  jumpState.setState({ request: { channelId, messageId, serial } });
}

/** The view took the request; a later one for the same message is a new jump. */
export function takeJumpRequest(request: JumpRequest): void {
  if (jumpState.getState().request === request) jumpState.setState({ request: null });
}

export function setGap(channelId: string, gap: HistoryGap | null): void {
  const gaps = new Map(jumpState.getState().gaps);
  if (gap) gaps.set(channelId, gap);
  else if (!gaps.delete(channelId)) return;
  jumpState.setState({ gaps });
}

/** The id of the first loaded message above the gap: the list draws the gap row just before it. */
export function gapBeforeId(messages: readonly Message[], gap: HistoryGap | null): string | null {
  if (!gap) return null;
  for (const message of messages) {
    if (message.messageSeq !== undefined && message.messageSeq > gap.afterSeq) return message.id;
  }
  return null;
}

/** After a page of newer messages came in: the gap that is left, or null once it is closed. */
export function narrowedGap(gap: HistoryGap, reached: number): HistoryGap | null {
  if (reached >= gap.untilSeq - 1) return null;
  return reached > gap.afterSeq ? { ...gap, afterSeq: reached } : gap;
}

/**
 * While a jumped-to message is lit, the rows around it get their real heights as they are
 * first drawn, which moves it off the middle: `wanted` is where the list would now scroll
 * to centre it. Within a pixel it is in place; half a screen or more away, the reader has
 * scrolled on and is left alone; in between it is centred again.
 */
export function centringStep(wanted: number, scrollTop: number, viewHeight: number): "centred" | "recentre" | "left" {
  const off = Math.abs(wanted - scrollTop);
  if (off < 1) return "centred";
  return off >= viewHeight / 2 ? "left" : "recentre";
}

export type JumpEndpoints = Pick<MessageEndpoints, "fetchOlderChannelMessages" | "fetchChannelMessagesAfterSeq">;

export type AroundResult = { kind: "loaded"; gap: HistoryGap | null } | { kind: "missing" } | { kind: "failed" };

/**
 * Loads the history around a message the channel does not hold: the page before it and
 * the page that starts with it, merged like any other page. What lies between that and
 * the newer history already loaded becomes a gap.
 */
export async function loadAroundMessage(
  store: ChannelStore,
  api: JumpEndpoints,
  channelId: string,
  token: string,
  messageId: string,
): Promise<AroundResult> {
  let previousSeq: number;
  try {
    // One message before the target tells where it sits in the channel's numbering.
    const probe = await api.fetchOlderChannelMessages({ token, channelId, beforeId: messageId, limit: 1 });
    previousSeq = highestSeq(probe.messages.map((wire) => store.normalise(wire)));
  } catch (error) {
    const status = (error as { status?: unknown }).status;
    console.warn("[ChannelView] Could not find the message to jump to:", messageId.slice(0, 8), error);
    return status === 404 ? { kind: "missing" } : { kind: "failed" };
  }
  if (store.snapshot.channelId !== channelId) return { kind: "failed" };

  let reached: number;
  if (previousSeq > 0) {
    await store.loadOlderMessages(channelId, token, previousSeq + 1);
    reached = await store.catchUpMessages(channelId, token, previousSeq);
  } else {
    // The target opens the channel's history: nothing before it, so start from it.
    try {
      const first = await api.fetchChannelMessagesAfterSeq({ token, channelId, afterSeq: 0, limit: 1 });
      const record = first.messages[0] ? store.normalise(first.messages[0]) : null;
      if (!record || record.messageSeq === undefined || store.snapshot.channelId !== channelId) return { kind: "failed" };
      if (!store.snapshot.messages.has(record.id)) store.addMessage(record);
      reached = Math.max(record.messageSeq, await store.catchUpMessages(channelId, token, record.messageSeq));
      await store.loadOlderMessages(channelId, token, record.messageSeq);
    } catch (error) {
      console.warn("[ChannelView] Could not load the start of the channel:", error);
      return { kind: "failed" };
    }
  }
  if (!store.snapshot.messages.has(messageId)) return { kind: "failed" };
  // The lowest loaded number above the new page: with a gap left by an earlier jump, the
  // lowest loaded overall may lie below it.
  let untilSeq: number | undefined;
  for (const message of store.snapshot.messages.values()) {
    const seq = message.messageSeq;
    if (seq !== undefined && seq > reached && (untilSeq === undefined || seq < untilSeq)) untilSeq = seq;
  }
  const gap = untilSeq !== undefined && reached > 0 ? narrowedGap({ afterSeq: reached, untilSeq }, reached) : null;
  return { kind: "loaded", gap };
}

/**
 * Brings in the page of the gap next to the reader: its oldest messages for a reader on
 * the older side, its newest for one on the newer side. Answers what is left of the gap
 * (null once closed).
 */
export async function fillGap(store: ChannelStore, channelId: string, token: string, gap: HistoryGap): Promise<HistoryGap | null | "failed"> {
  if (gap.side !== "newer") {
    const reached = await store.catchUpMessages(channelId, token, gap.afterSeq);
    if (reached === 0) return "failed";
    return narrowedGap(gap, reached);
  }
  // The page that ends just below the newer side, read forward from where it starts.
  const from = Math.max(gap.afterSeq, gap.untilSeq - 1 - CATCH_UP_PAGE_SIZE);
  if ((await store.catchUpMessages(channelId, token, from)) === 0) return "failed";
  // The page starts at the first message after `from`, so nothing unloaded is left above it.
  return from <= gap.afterSeq ? null : { ...gap, untilSeq: from + 1 };
}

/**
 * The workspace frame's way in for modules outside it (pins, the activity feed, files,
 * search): open a channel by address and, when a message is named, centre and light it.
 */
export function navigateToChannel(channelId: string, messageId?: string): void {
  if (messageId) requestMessageJump(channelId, messageId);
  navigateTo(pathWithParams("/", { channelId }), { replace: true });
}

// The end-to-end suite asks for jumps the way pins, the activity feed and search do.
if (import.meta.env.MODE === "e2e" && typeof window !== "undefined") {
  Object.assign(window, { __corvaneRequestJump: requestMessageJump });
}
