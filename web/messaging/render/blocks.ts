// Reading the structured blocks apps and polls post: loose wire records in, the few
// decisions the card layout needs out.
import { isRecord } from "../../api/wireValues";

export type BlockRecord = Record<string, unknown>;

export interface BlockText {
  type: "mrkdwn" | "plain_text";
  text: string;
}

/** The list of block records, or nothing when `blocks` is not a non-empty list. */
export function readBlocks(blocks: unknown): BlockRecord[] {
  return Array.isArray(blocks) ? blocks.filter(isRecord) : [];
}

export function blockText(value: unknown): BlockText | null {
  if (!isRecord(value) || typeof value.text !== "string") return null;
  return { type: value.type === "mrkdwn" ? "mrkdwn" : "plain_text", text: value.text };
}

export function blockFields(block: BlockRecord): BlockText[] {
  return Array.isArray(block.fields) ? block.fields.map(blockText).filter((text): text is BlockText => !!text) : [];
}

export interface CardLayout {
  /** The first block is drawn as the app's header row. */
  appHeader: boolean;
  /** Index of the section drawn larger under it, as the card's title. */
  titleIndex: number | null;
}

/**
 * An app card (no poll, several blocks, a header first) opens with the app's header row,
 * and its first later section of text alone becomes the title.
 */
export function cardLayout(blocks: readonly BlockRecord[], isPoll: boolean): CardLayout {
  if (isPoll || blocks.length < 2 || blocks[0]?.type !== "header") return { appHeader: false, titleIndex: null };
  const titleIndex = blocks.findIndex(
    (block, index) => index > 0 && block.type === "section" && blockText(block.text) !== null && blockFields(block).length === 0 && !isRecord(block.accessory),
  );
  return { appHeader: true, titleIndex: titleIndex < 0 ? null : titleIndex };
}

export interface FieldParts {
  caption: string | null;
  value: string;
}

/** A field of two or more lines shows its first as a caption ("*Branch:*" → "Branch"). */
export function fieldParts(text: string): FieldParts {
  const breakAt = text.indexOf("\n");
  if (breakAt < 0) return { caption: null, value: text };
  const caption = text
    .slice(0, breakAt)
    .trim()
    .replace(/^[*_]+|[*_]+$/g, "")
    .replace(/:$/, "")
    .replace(/^[*_]+|[*_]+$/g, "");
  return { caption, value: text.slice(breakAt + 1) };
}

/** The letter on the square of an app without a logo. */
export function appInitial(name: string): string {
  return name.trim().charAt(0).toUpperCase() || "A";
}
