import type { GapSide } from "./listRows";

/** How near (px) the reader must come to the gap row before its next page is asked for. */
export const GAP_REACH_PX = 400;

/** The gap row and the visible part of the list, in the list's scroll coordinates. */
export interface GapView {
  /** The side of the gap the list shows: the gap row is the last row on the older side, the first on the newer. */
  side: GapSide;
  gapStart: number;
  gapEnd: number;
  viewTop: number;
  viewBottom: number;
}

/**
 * Whether the next page of a gap is due: only when the reader has come near the edge of
 * what is loaded on their side. A page asked for earlier would land where nobody reads,
 * and the next one would be asked for at once, so the list would run through the gap alone.
 */
export function gapFillDue(view: GapView, reach = GAP_REACH_PX): boolean {
  return view.side === "older" ? view.gapStart <= view.viewBottom + reach : view.gapEnd >= view.viewTop - reach;
}
