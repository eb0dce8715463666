import DOMPurify from "dompurify";

// Exactly what the message editor writes (and the highlighter's spans); anything else
// in a stored message came from somewhere else and is dropped.
const ALLOWED_TAGS = ["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"];
const ALLOWED_ATTR = ["href", "class", "data-type", "data-id", "data-label", "data-mention-suggestion-char"];

export function sanitizeMessageHtml(html: string): string {
  return DOMPurify.sanitize(html, {
    ALLOWED_TAGS,
    ALLOWED_ATTR,
    ALLOW_DATA_ATTR: false,
    ALLOW_ARIA_ATTR: false,
  });
}
