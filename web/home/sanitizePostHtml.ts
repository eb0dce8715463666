import DOMPurify, { type DOMPurify as Purifier } from "dompurify";

// Exactly what the post editor writes; anything else in a stored body came from elsewhere.
const ALLOWED_TAGS = ["p", "h1", "h2", "h3", "strong", "em", "u", "s", "code", "pre", "a", "blockquote", "ul", "ol", "li", "hr", "br"];
const ALLOWED_ATTR = ["href", "target", "rel", "class"];
// Links may lead only to web pages and mail.
const ALLOWED_URI_REGEXP = /^(?:https?:|mailto:)/i;
const LANGUAGE_CLASS = /^language-[\w+#-]+$/;

let purifier: Purifier | null = null;

function postPurifier(): Purifier {
  if (purifier) return purifier;
  const instance = DOMPurify(window);
  instance.setConfig({ ALLOWED_TAGS, ALLOWED_ATTR, ALLOWED_URI_REGEXP, ALLOW_DATA_ATTR: false, ALLOW_ARIA_ATTR: false });
  instance.addHook("uponSanitizeAttribute", (node, data) => {
    // The only class the editor writes is a code block's language.
    if (data.attrName === "class" && !(node.nodeName === "CODE" && LANGUAGE_CLASS.test(data.attrValue))) data.keepAttr = false;
  });
  instance.addHook("afterSanitizeAttributes", (node) => {
    if (node.nodeName === "A" && node.hasAttribute("href")) {
      node.setAttribute("target", "_blank");
      node.setAttribute("rel", "noopener noreferrer nofollow");
    }
  });
  purifier = instance;
  return instance;
}

/** A post body reduced to the post editor's elements before it is shown. */
export function sanitizePostHtml(html: string): string {
  return postPurifier().sanitize(html);
}
