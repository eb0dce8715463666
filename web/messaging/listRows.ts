import type { DisplayItem } from "./callNotices";
import type { DayGroup } from "./dayGroups";

/** One drawn row of the windowed list; `key` is stable for the same content. */
export type ListRow =
  | { kind: "day"; key: string; label: string }
  | { kind: "older"; key: string }
  | { kind: "gap"; key: string }
  | { kind: "message"; key: string; item: DisplayItem; showHeader: boolean };

export interface ListRows {
  rows: ListRow[];
  /** Indexes of the day rows, ascending: the sticky divider is the last one at or above the top row. */
  dayIndexes: number[];
  /** Row index by message id, for rows that show a message. */
  indexOf: ReadonlyMap<string, number>;
  /** The row standing for messages not loaded yet, if there is one. */
  gapIndex: number | null;
}

export const GAP_KEY = "gap";

/** Which side of a gap in history the reader is on; the list shows that side only. */
export type GapSide = "older" | "newer";

/** Where history is missing: just above `beforeId`, with the reader on `side` of it. */
export interface GapPlacement {
  beforeId: string;
  side: GapSide;
}

/**
 * Flattens the day groups into the rows the list draws: a day divider per group and the
 * "Older messages" divider above each page boundary. After a jump into history one row
 * stands for the messages not loaded yet, just above `gap.beforeId`, and the list ends
 * (or, for a reader on the newer side, starts) there: rows beyond a hole would let the
 * reader scroll past it, and the pages filling it would then land out of their sight.
 */
export function buildRows(groups: readonly DayGroup[], boundaries: ReadonlySet<string>, gap: GapPlacement | null = null): ListRows {
  const rows: ListRow[] = [];
  const dayIndexes: number[] = [];
  const indexOf = new Map<string, number>();
  let gapIndex: number | null = null;
  // On the newer side nothing is drawn before the gap row; on the older side nothing after it.
  let drawing = gap === null || gap.side === "older";
  const pushGap = () => {
    gapIndex = rows.length;
    rows.push({ kind: "gap", key: GAP_KEY });
  };
  if (gap?.side === "newer") pushGap();
  for (const group of groups) {
    let dayDrawn = false;
    for (const { item, showHeader } of group.rows) {
      const id = item.message.id;
      let header = showHeader;
      if (gap !== null && id === gap.beforeId) {
        if (gap.side === "older") {
          pushGap();
          return { rows, dayIndexes, indexOf, gapIndex };
        }
        drawing = true;
        // The message it followed is not drawn, so it introduces itself.
        header = true;
      }
      if (!drawing) continue;
      if (!dayDrawn) {
        dayIndexes.push(rows.length);
        rows.push({ kind: "day", key: `day:${group.day}`, label: group.label });
        dayDrawn = true;
      }
      if (boundaries.has(id)) rows.push({ kind: "older", key: `older:${id}` });
      indexOf.set(id, rows.length);
      rows.push({ kind: "message", key: id, item, showHeader: header });
    }
  }
  return { rows, dayIndexes, indexOf, gapIndex };
}

/** The day divider that stays pinned at the top while `topIndex` is the first row in view. */
export function stickyDayIndex(dayIndexes: readonly number[], topIndex: number): number | null {
  let low = 0;
  let high = dayIndexes.length;
  while (low < high) {
    const middle = (low + high) >>> 1;
    if ((dayIndexes[middle] as number) <= topIndex) low = middle + 1;
    else high = middle;
  }
  return low === 0 ? null : (dayIndexes[low - 1] as number);
}

/** A first guess for a row never drawn at this width; it is replaced by the measured height. */
export function estimateRowHeight(row: ListRow): number {
  switch (row.kind) {
    case "day":
      return 40;
    case "older":
      return 32;
    case "gap":
      return 56;
    case "message":
      if (row.item.call) return row.showHeader ? 96 : 68;
      if (row.item.message.deleted) return 44;
      return row.showHeader ? 58 : 27;
  }
}

/**
 * Which row to bring to the middle for a message: its own row, or, for a message the
 * list does not show by itself (a call notice folded into its card), the nearest shown
 * message before it in the channel's order. Null when the message is not loaded.
 */
export function rowForMessage(list: ListRows, messageOrder: readonly string[], messageId: string): number | null {
  const own = list.indexOf.get(messageId);
  if (own !== undefined) return own;
  const position = messageOrder.indexOf(messageId);
  if (position === -1) return null;
  for (let index = position - 1; index >= 0; index -= 1) {
    const shown = list.indexOf.get(messageOrder[index] as string);
    if (shown !== undefined) return shown;
  }
  for (let index = position + 1; index < messageOrder.length; index += 1) {
    const shown = list.indexOf.get(messageOrder[index] as string);
    if (shown !== undefined) return shown;
  }
  return null;
}
