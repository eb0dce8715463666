/** A drawn row as the list lays it out: where it starts and ends, in scroll coordinates. */
export interface PlacedRow {
  key: string | number | bigint;
  start: number;
  end: number;
}

/** The row at the top of the view and how far its top sits above the view's top edge. */
export interface ReadingAnchor {
  key: string;
  offset: number;
}

/** The first row still visible at `scrollTop` (rows in ascending order); null for an empty list. */
export function readingAnchor(rows: readonly PlacedRow[], scrollTop: number): ReadingAnchor | null {
  const row = rows.find((candidate) => candidate.end > scrollTop) ?? rows[rows.length - 1];
  return row ? { key: String(row.key), offset: scrollTop - row.start } : null;
}

/**
 * Where to scroll so the anchored row sits where it was after rows came in above it:
 * its new start plus the same offset. Null when the row is gone.
 */
export function anchoredScrollTop(anchor: ReadingAnchor, startOf: (key: string) => number | undefined): number | null {
  const start = startOf(anchor.key);
  return start === undefined ? null : Math.max(0, start + anchor.offset);
}
