/**
 * Fuzzy matching for the quick switcher. A match falls in one of four tiers (the
 * whole text, its start, the start of a later word, anywhere inside) and otherwise
 * counts as a scattered match of the query's characters in order, scored so that
 * word starts and runs of adjacent characters win. Tiers never overlap: any
 * contiguous match outranks every scattered one.
 */

export interface FuzzyMatch {
  score: number;
  /** Indexes of the matched characters in the text, ascending, for highlighting. */
  positions: number[];
}

const EXACT = 4000;
const PREFIX = 3000;
const WORD_START = 2000;
const INSIDE = 1000;
/** Scattered matches stay below every contiguous tier. */
const SCATTERED_CEILING = 999;

const BONUS_WORD_START = 8;
const BONUS_ADJACENT = 6;
const BONUS_FIRST_CHAR = 4;
const GAP_PENALTY = 1;

function fold(text: string): string {
  // One code unit per code unit, so indexes into the folded text are indexes into the original.
  let folded = "";
  for (const unit of text) {
    const lower = unit.toLowerCase();
    folded += lower.length === unit.length ? lower : unit;
  }
  return folded;
}

function isWordChar(char: string | undefined): boolean {
  return char !== undefined && /[\p{L}\p{N}]/u.test(char);
}

function startsWord(text: string, index: number): boolean {
  if (index === 0) return true;
  const before = text[index - 1];
  const here = text[index];
  if (!isWordChar(before)) return true;
  // camelCase inside names like "designReview"
  return here !== undefined && before !== undefined && /\p{Ll}/u.test(before) && /\p{Lu}/u.test(here);
}

function range(start: number, length: number): number[] {
  return Array.from({ length }, (_, offset) => start + offset);
}

/** Shorter texts rank first inside a tier: "eng" fits "eng" better than "engineering-archive". */
function lengthTiebreak(length: number): number {
  return Math.max(0, 100 - length) / 1000;
}

function contiguous(text: string, folded: string, needle: string): FuzzyMatch | null {
  if (folded === needle) return { score: EXACT, positions: range(0, needle.length) };
  if (folded.startsWith(needle)) return { score: PREFIX + lengthTiebreak(text.length), positions: range(0, needle.length) };
  let inside: number | null = null;
  for (let at = folded.indexOf(needle, 1); at !== -1; at = folded.indexOf(needle, at + 1)) {
    if (startsWord(text, at)) return { score: WORD_START + lengthTiebreak(text.length), positions: range(at, needle.length) };
    inside ??= at;
  }
  if (inside !== null) return { score: INSIDE + lengthTiebreak(text.length), positions: range(inside, needle.length) };
  return null;
}

/**
 * The best placement of the query's characters in order (dynamic programming over
 * query × text; names are short). best[i][j]: the best score with query[i] at text[j].
 */
function scattered(text: string, folded: string, needle: string): FuzzyMatch | null {
  const n = needle.length;
  const m = folded.length;
  if (n === 0 || n > m) return null;
  const NONE = Number.NEGATIVE_INFINITY;
  const best: number[][] = [];
  const from: number[][] = [];
  for (let i = 0; i < n; i++) {
    const row = new Array<number>(m).fill(NONE);
    const back = new Array<number>(m).fill(-1);
    for (let j = i; j < m; j++) {
      if (folded[j] !== needle[i]) continue;
      const bonus = (startsWord(text, j) ? BONUS_WORD_START : 0) + (i === 0 && j === 0 ? BONUS_FIRST_CHAR : 0);
      if (i === 0) {
        row[j] = 1 + bonus - Math.min(j, 3) * GAP_PENALTY;
        continue;
      }
      const previous = best[i - 1] as number[];
      for (let k = i - 1; k < j; k++) {
        const before = previous[k] as number;
        if (before === NONE) continue;
        const gap = j - k - 1;
        const score = before + 1 + bonus + (gap === 0 ? BONUS_ADJACENT : -Math.min(gap, 10) * GAP_PENALTY);
        if (score > (row[j] as number)) {
          row[j] = score;
          back[j] = k;
        }
      }
    }
    best.push(row);
    from.push(back);
  }
  const last = best[n - 1] as number[];
  let end = -1;
  for (let j = 0; j < m; j++) if (last[j] !== NONE && (end === -1 || (last[j] as number) > (last[end] as number))) end = j;
  if (end === -1) return null;
  const positions: number[] = [];
  for (let i = n - 1, j = end; i >= 0; j = (from[i] as number[])[j] as number, i--) positions.unshift(j);
  const raw = last[end] as number;
  const score = Math.max(1, Math.min(SCATTERED_CEILING, 500 + raw * 10)) + lengthTiebreak(text.length);
  return { score: Math.min(score, SCATTERED_CEILING), positions };
}

/** Matches a query against one text; null when its characters do not all appear in order. */
export function fuzzyMatch(query: string, text: string): FuzzyMatch | null {
  const needle = fold(query.trim());
  if (!needle) return null;
  const folded = fold(text);
  return contiguous(text, folded, needle) ?? scattered(text, folded, needle.replace(/\s+/g, ""));
}
