import { colourHash } from "../ui/colourHash";

export const ORG_TILE_PALETTE = ["#040404", "#5c5c5c", "#3d5cc4", "#1e9e63", "#f6641f"] as const;

/** First letters of the first two words, or the first two characters of a single word, upper-cased. */
export function initialsOf(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length >= 2) return words.slice(0, 2).map((word) => Array.from(word)[0] ?? "").join("").toUpperCase();
  return Array.from(words[0] ?? "").slice(0, 2).join("").toUpperCase();
}

/** By position in the list when known, else a stable hash of the id or name. */
export function orgTileColor(position: number | null, id?: string | null, name?: string | null): string {
  const index = position !== null && position >= 0 ? position % 5 : colourHash(id || name || "organization") % 5;
  return ORG_TILE_PALETTE[index] ?? ORG_TILE_PALETTE[0];
}

/** The organization menu's tile: the first letter, "A" for an empty name. */
export function orgMenuLetter(name: string): string {
  return (Array.from(name.trim())[0] ?? "A").toUpperCase();
}
