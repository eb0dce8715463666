import { TextCache } from "./textCache";

/** How many list widths keep their measurements (a window dragged wider keeps the last few). */
const WIDTHS_KEPT = 3;

/**
 * Row heights as drawn, by row key (a message id) and list width. A row is measured once
 * when it is first drawn; after that the list places it at its real height even while it
 * is far off screen, so reopening a channel or scrolling back lands where it should.
 */
export class HeightCache {
  private readonly byWidth = new TextCache<TextCache<number>>(WIDTHS_KEPT);

  constructor(private readonly rowsPerWidth = 20_000) {}

  // The list asks for every row at one width in a row: the width's table is kept at hand.
  private lastWidth = Number.NaN;
  private lastRows: TextCache<number> | undefined;

  get(width: number, key: string): number | undefined {
    const rounded = Math.round(width);
    if (rounded !== this.lastWidth) {
      this.lastRows = this.byWidth.get(String(rounded));
      this.lastWidth = rounded;
    }
    return this.lastRows?.get(key);
  }

  set(width: number, key: string, height: number): void {
    if (!(height > 0) || !(width > 0)) return;
    const widthKey = String(Math.round(width));
    let rows = this.byWidth.get(widthKey);
    if (!rows) {
      rows = new TextCache<number>(this.rowsPerWidth);
      this.byWidth.set(widthKey, rows);
      // A new width may have pushed the oldest one out, or be the one at hand.
      this.lastWidth = Number.NaN;
    }
    if (rows.get(key) !== height) rows.set(key, height);
  }
}

/** One cache for the session: channels are reopened in the same list. */
export const rowHeights = new HeightCache();
