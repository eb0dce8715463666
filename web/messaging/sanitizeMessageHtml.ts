import DOMPurify, { type DOMPurify as Purifier } from "dompurify";
import { TextCache } from "./textCache";

// Exactly what the message editor writes (and the highlighter's spans); anything else
// in a stored message came from somewhere else and is dropped.
const ALLOWED_TAGS = ["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"];
const ALLOWED_ATTR = ["href", "class", "data-type", "data-id", "data-label", "data-mention-suggestion-char"];

/** Texts repeat as a channel is reopened or items remount; long channels rarely repeat. */
export const DISPLAY_CACHE_SIZE = 200;

// An instance of our own, configured once: passing the settings to every call makes
// DOMPurify rebuild its allow-lists per message, which dominates a long channel.
let purifier: Purifier | null = null;
const displayCache = new TextCache<string>(DISPLAY_CACHE_SIZE);

function messagePurifier(): Purifier {
  if (!purifier) {
    purifier = DOMPurify(window);
    purifier.setConfig({ ALLOWED_TAGS, ALLOWED_ATTR, ALLOW_DATA_ATTR: false, ALLOW_ARIA_ATTR: false });
  }
  return purifier;
}

// Text and bare, attribute-free tags of the allowed set, nothing else: the HTML parser
// can only make text and those same elements from it, so there is nothing to remove.
// Most messages are this (paragraphs with some bold or inline code), and parsing each
// through DOMPurify is most of the cost of showing a long channel.
const BARE_ALLOWED_TAG = /<\/?(?:p|strong|b|em|i|s|strike|del|code|pre|ul|ol|li|span)>|<br\s?\/?>/g;

function isPlainMarkup(html: string): boolean {
  return !html.replace(BARE_ALLOWED_TAG, "").includes("<");
}

export function sanitizeMessageHtml(html: string): string {
  if (isPlainMarkup(html)) return html;
  const cached = displayCache.get(html);
  if (cached !== undefined) return cached;
  const clean = messagePurifier().sanitize(html);
  displayCache.set(html, clean);
  return clean;
}
