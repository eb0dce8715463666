/** Gap between neighbouring lists or cards. */
export const POSITION_STEP = 1024;

/** The position for a slot between a previous and a next item (either may be missing). */
export function positionBetween(previous: number | null, next: number | null): number {
  if (previous !== null && next !== null) return (previous + next) / 2;
  if (previous !== null) return previous + POSITION_STEP;
  if (next !== null) return next / 2;
  return POSITION_STEP;
}

/** The position after the last of `positions` (1024 when there are none). */
export function positionAfterLast(positions: readonly number[]): number {
  if (positions.length === 0) return POSITION_STEP;
  return Math.max(...positions) + POSITION_STEP;
}

interface Positioned {
  id: string;
  position: number;
}

// Ids compare by UTF-16 code units, never by locale, so every client agrees.
function compareIds(a: string, b: string): number {
  return a < b ? -1 : a > b ? 1 : 0;
}

export function comparePositioned(a: Positioned, b: Positioned): number {
  return a.position - b.position || compareIds(a.id, b.id);
}

/** Ids sorted by their item's position; ids without an item are dropped. */
export function sortIdsByPosition(ids: readonly string[], items: Readonly<Record<string, Positioned | undefined>>): string[] {
  const present: Positioned[] = [];
  for (const id of ids) {
    const item = items[id];
    if (item) present.push(item);
  }
  return present.sort(comparePositioned).map((item) => item.id);
}

/**
 * Where a card chosen into another list goes: after that list's last card
 * (itself left out). Null when it is the card's own list: nothing to do.
 */
export function listChoicePosition(
  card: { id: string; listId: string },
  targetListId: string,
  targetCardIds: readonly string[],
  items: Readonly<Record<string, Positioned | undefined>>,
): number | null {
  if (targetListId === card.listId) return null;
  const positions = targetCardIds.filter((id) => id !== card.id).flatMap((id) => items[id]?.position ?? []);
  return positionAfterLast(positions);
}
