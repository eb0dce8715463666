import type { MatchRange } from "../api/chat/search";

export interface SnippetPart {
  text: string;
  match: boolean;
}

/**
 * Cuts a plain-text snippet into stretches that matched and stretches that did not.
 * Ranges come from the service: out-of-bounds ends are clipped, empty or inverted
 * ranges dropped, and overlapping or touching ones merged, so a bad range can never
 * repeat or lose text. The parts always join back into the snippet.
 */
export function snippetParts(text: string, ranges: readonly MatchRange[]): SnippetPart[] {
  const clipped = ranges
    .map(([start, end]) => [Math.max(0, Math.min(start, text.length)), Math.max(0, Math.min(end, text.length))] as const)
    .filter(([start, end]) => end > start)
    .sort((a, b) => a[0] - b[0]);
  const merged: Array<[number, number]> = [];
  for (const [start, end] of clipped) {
    const last = merged[merged.length - 1];
    if (last && start <= last[1]) last[1] = Math.max(last[1], end);
    else merged.push([start, end]);
  }
  const parts: SnippetPart[] = [];
  let at = 0;
  for (const [start, end] of merged) {
    if (start > at) parts.push({ text: text.slice(at, start), match: false });
    parts.push({ text: text.slice(start, end), match: true });
    at = end;
  }
  if (at < text.length || parts.length === 0) parts.push({ text: text.slice(at), match: false });
  return parts;
}

/** Marks the given character positions (the switcher's matched letters) the same way. */
export function positionParts(text: string, positions: readonly number[]): SnippetPart[] {
  return snippetParts(
    text,
    positions.map((position) => [position, position + 1] as const),
  );
}
