// Small readers for loosely typed values that arrive from the services.

export type WireFields = { [key: string]: unknown };

/** A JSON object (not null, not a list). */
export function isRecord(value: unknown): value is WireFields {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export type DecodedBlocks = { present: false } | { present: true; blocks: unknown };

/**
 * Interactive blocks arrive as a value or as its JSON text. Text that does not
 * parse carries no blocks: the message is shown without them rather than lost.
 */
export function decodeBlocks(value: unknown): DecodedBlocks {
  if (value === undefined) return { present: false };
  if (typeof value !== "string") return { present: true, blocks: value };
  try {
    return { present: true, blocks: JSON.parse(value) as unknown };
  } catch {
    return { present: false };
  }
}
