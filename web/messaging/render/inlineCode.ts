// Inline code written as ``text`` (the editor has no inline-code mark of its own for
// pasted text). Works on text nodes only, so markup escaped inside the span stays text.

const SKIPPED_ANCESTORS = new Set(["CODE", "PRE", "SCRIPT", "STYLE", "TEXTAREA"]);

export interface TextPiece {
  code: boolean;
  text: string;
}

/**
 * Splits a text at spans opened by a run of exactly two backquotes and closed by the
 * next such run; the span must be non-empty and on one line. Runs of one, three or more
 * backquotes stay as written.
 */
export function splitInlineCode(text: string): TextPiece[] {
  const runs: { start: number; end: number }[] = [];
  for (const match of text.matchAll(/`+/g)) {
    if (match[0].length === 2) runs.push({ start: match.index, end: match.index + 2 });
  }
  const pieces: TextPiece[] = [];
  let cursor = 0;
  let open = 0;
  while (open + 1 < runs.length) {
    const opening = runs[open]!;
    const closing = runs[open + 1]!;
    const inner = text.slice(opening.end, closing.start);
    if (inner === "" || /[\r\n]/.test(inner)) {
      open += 1;
      continue;
    }
    if (opening.start > cursor) pieces.push({ code: false, text: text.slice(cursor, opening.start) });
    pieces.push({ code: true, text: inner });
    cursor = closing.end;
    open += 2;
  }
  if (cursor < text.length) pieces.push({ code: false, text: text.slice(cursor) });
  return pieces;
}

function insideSkipped(node: Node): boolean {
  for (let parent = node.parentElement; parent; parent = parent.parentElement) {
    if (SKIPPED_ANCESTORS.has(parent.nodeName.toUpperCase())) return true;
  }
  return false;
}

/** Replaces ``spans`` in the text nodes under `root` with code elements. */
export function applyInlineCode(root: ParentNode & Node): void {
  const document = root.ownerDocument ?? (root as Document);
  const walker = document.createTreeWalker(root, NodeFilter.SHOW_TEXT);
  const candidates: Text[] = [];
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    if (node.nodeValue?.includes("``") && !insideSkipped(node)) candidates.push(node as Text);
  }
  for (const node of candidates) {
    const pieces = splitInlineCode(node.nodeValue ?? "");
    if (!pieces.some((piece) => piece.code)) continue;
    const replacement = pieces.map((piece) => {
      if (!piece.code) return document.createTextNode(piece.text);
      const code = document.createElement("code");
      code.appendChild(document.createTextNode(piece.text));
      return code;
    });
    node.replaceWith(...replacement);
  }
}
