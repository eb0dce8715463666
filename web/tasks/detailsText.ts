// Text rules of the card details: when rich text counts as empty, checklist
// progress, and the plain multi-line field's conversion to and from HTML.

/** What a reader would see: tags dropped, "&nbsp;" as a space, ends trimmed. */
export function visibleText(html: string): string {
  return html
    .replace(/<[^>]*>/g, "")
    .replace(/&nbsp;/g, " ")
    .trim();
}

/** The description to store: null when nothing would be visible. */
export function normaliseDescription(html: string | null | undefined): string | null {
  if (!html || visibleText(html) === "") return null;
  return html;
}

export function sameDescription(a: string | null | undefined, b: string | null | undefined): boolean {
  return (a || null) === (b || null);
}

/** Checked items as a whole percentage (0 without items). */
export function percentChecked(items: ReadonlyArray<{ checked: boolean }>): number {
  if (items.length === 0) return 0;
  return Math.round((items.filter((item) => item.checked).length / items.length) * 100);
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;").replace(/"/g, "&quot;").replace(/'/g, "&#39;");
}

/** Plain text as paragraphs, one per line. */
export function plainToHtml(text: string): string {
  return text
    .split("\n")
    .map((line) => `<p>${escapeHtml(line)}</p>`)
    .join("");
}

const ENTITIES: Record<string, string> = { "&amp;": "&", "&lt;": "<", "&gt;": ">", "&quot;": '"', "&#39;": "'", "&nbsp;": " " };

/** Stored HTML back as plain lines, for editing in the plain field. */
export function htmlToPlain(html: string | null): string {
  if (!html) return "";
  return html
    .replace(/<br\s*\/?>/gi, "\n")
    .replace(/<\/(p|li|pre|h\d)>\s*/gi, "\n")
    .replace(/<[^>]*>/g, "")
    .replace(/&(amp|lt|gt|quot|#39|nbsp);/g, (entity) => ENTITIES[entity] ?? entity)
    .replace(/\n$/, "");
}
