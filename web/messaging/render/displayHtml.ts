import { sanitizeMessageHtml, DISPLAY_CACHE_SIZE } from "../sanitizeMessageHtml";
import { TextCache } from "../textCache";
import type { HighlightCode } from "./highlighterLoader";
import { applyInlineCode } from "./inlineCode";

const displayCache = new TextCache<string>(DISPLAY_CACHE_SIZE);

const CODE_BLOCK = /<pre[\s>]/i;

export function hasCodeBlock(html: string): boolean {
  return CODE_BLOCK.test(html);
}

/**
 * What a message text looks like on screen: sanitised, ``spans`` as inline code and code
 * blocks highlighted. The steps that need a tree work on an inert parse of the already
 * sanitised markup (nothing in it loads or runs), and the result is sanitised again.
 * Without `highlight` code blocks stay plain and the result is not kept.
 */
export function messageDisplayHtml(text: string, highlight: HighlightCode | null): string {
  const cached = displayCache.get(text);
  if (cached !== undefined) return cached;
  const clean = sanitizeMessageHtml(text);
  const backquotes = clean.includes("``");
  const blocks = hasCodeBlock(clean);
  if (!backquotes && !blocks) {
    displayCache.set(text, clean);
    return clean;
  }
  const template = document.createElement("template");
  template.innerHTML = clean;
  if (backquotes) applyInlineCode(template.content);
  const codeBlocks = template.content.querySelectorAll("pre code");
  if (highlight) codeBlocks.forEach((code) => highlight(code));
  const display = sanitizeMessageHtml(template.innerHTML);
  if (highlight || codeBlocks.length === 0) displayCache.set(text, display);
  return display;
}
