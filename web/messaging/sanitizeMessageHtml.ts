import DOMPurify, { type DOMPurify as Purifier } from "dompurify";
import { TextCache } from "./textCache";

// Exactly what the message editor writes (and the highlighter's spans); anything else
// in a stored message came from somewhere else and is dropped. `id` and `name` are
// never kept: a message must not be able to shadow globals such as the host's flag.
const ALLOWED_TAGS = ["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"];
const ALLOWED_ATTR = ["href", "class", "data-type", "data-id", "data-label", "data-mention-suggestion-char"];

// DOMPurify tests every kept attribute value against its address rule; values that are
// not addresses (mention ids) must pass it, so the rule stays loose and links get the
// strict one below.
const ATTRIBUTE_URI = /^(?:(?:https?|mailto|tel):|[^a-z]|[a-z+.-]+(?:[^a-z+.\-:]|$))/i;
// Links may only leave for the web, mail or the phone; relative and script addresses go.
const LINK_ADDRESS = /^(?:https?:|mailto:|tel:)/i;
// What browsers ignore or strip when reading an address's scheme.
const ADDRESS_NOISE = /[\u0000-\u0020\u007F-\u00A0\u1680\u180E\u2000-\u2029\u205F\u3000]/g;

// The interface styles itself with utility classes; a message carrying "fixed inset-0"
// could cover the window. Only the classes the editor and highlighter write survive.
const ALLOWED_CLASS = /^(?:mention|hljs|hljs-[\w-]+|language-[\w+#.-]+)$/;

/** Texts repeat as a channel is reopened or items remount; long channels rarely repeat. */
export const DISPLAY_CACHE_SIZE = 200;

// An instance of our own, configured once: passing the settings to every call makes
// DOMPurify rebuild its allow-lists per message, which dominates a long channel.
let purifier: Purifier | null = null;
const sanitizedCache = new TextCache<string>(DISPLAY_CACHE_SIZE);

export function allowedClasses(value: string): string {
  return value
    .split(/\s+/)
    .filter((token) => ALLOWED_CLASS.test(token))
    .join(" ");
}

function messagePurifier(): Purifier {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  instance.setConfig({ ALLOWED_TAGS, ALLOWED_ATTR, ALLOWED_URI_REGEXP: ATTRIBUTE_URI, ALLOW_DATA_ATTR: false, ALLOW_ARIA_ATTR: false });
  instance.addHook("uponSanitizeAttribute", (_node, data) => {
    if (data.attrName !== "class") return;
    data.attrValue = allowedClasses(data.attrValue);
    if (data.attrValue === "") data.keepAttr = false;
  });
  // In the desktop host the interface is the only window: a link followed in place
  // would replace it. Every link opens in a new browsing context without an opener.
  instance.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName !== "A") return;
    const href = node.getAttribute("href");
    if (href !== null && !LINK_ADDRESS.test(href.replace(ADDRESS_NOISE, ""))) node.removeAttribute("href");
    node.setAttribute("target", "_blank");
    node.setAttribute("rel", "noopener noreferrer");
  });
  purifier = instance;
  return instance;
}

// Text and bare, attribute-free tags of the allowed set other than links, nothing else:
// the HTML parser can only make text and those same elements from it, so there is
// nothing to remove. Most messages are this (paragraphs with some bold or inline code),
// and parsing each through DOMPurify is most of the cost of showing a long channel.
const BARE_ALLOWED_TAG = /<\/?(?:p|strong|b|em|i|s|strike|del|code|pre|ul|ol|li|span)>|<br\s?\/?>/g;

function isPlainMarkup(html: string): boolean {
  return !html.replace(BARE_ALLOWED_TAG, "").includes("<");
}

/** The message HTML reduced to what the editor produces; the only input to inner HTML. */
export function sanitizeMessageHtml(html: string): string {
  if (isPlainMarkup(html)) return html;
  const cached = sanitizedCache.get(html);
  if (cached !== undefined) return cached;
  const clean = messagePurifier().sanitize(html);
  sanitizedCache.set(html, clean);
  return clean;
}
