import { positionBetween } from "./positions";
import type { TaskEntities } from "./taskTypes";

// The decisions of a drag, apart from dnd-kit and React: which item the
// dragged one is over, where a card lands, and where a list lands.

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface Point {
  x: number;
  y: number;
}

export interface DropArea {
  id: string;
  kind: "card" | "list";
  /** For a card: the list it stands in. */
  listId: string | null;
  rect: Rect;
}

function center(rect: Rect): Point {
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 };
}

function distance(a: Point, b: Point): number {
  return Math.hypot(a.x - b.x, a.y - b.y);
}

function contains(rect: Rect, point: Point): boolean {
  return point.x >= rect.left && point.x <= rect.left + rect.width && point.y >= rect.top && point.y <= rect.top + rect.height;
}

function meanCornerDistance(rect: Rect, point: Point): number {
  const right = rect.left + rect.width;
  const bottom = rect.top + rect.height;
  const corners: Point[] = [
    { x: rect.left, y: rect.top },
    { x: right, y: rect.top },
    { x: rect.left, y: bottom },
    { x: right, y: bottom },
  ];
  return corners.reduce((sum, corner) => sum + distance(corner, point), 0) / 4;
}

/** Overlap of two rectangles over their joint area (0 when apart). */
export function overlapRatio(a: Rect, b: Rect): number {
  const width = Math.min(a.left + a.width, b.left + b.width) - Math.max(a.left, b.left);
  const height = Math.min(a.top + a.height, b.top + b.height) - Math.max(a.top, b.top);
  if (width <= 0 || height <= 0) return 0;
  const overlap = width * height;
  return overlap / (a.width * a.height + b.width * b.height - overlap);
}

export interface CardCollisionInput {
  areas: readonly DropArea[];
  draggedId: string;
  draggedRect: Rect;
  /** None for keyboard drags: they go by overlap. */
  pointer: Point | null;
  lastTarget: string | null;
}

/** The area a dragged card is over (a card or a list id), else the last one found. */
export function cardCollision({ areas, draggedId, draggedRect, pointer, lastTarget }: CardCollisionInput): string | null {
  // A keyboard drag moves the card from place to place, so its own place counts too: picked
  // up and not yet moved, it is over itself and nothing around it shifts. Under a pointer
  // its own place does not count: after a hover took it to another list, that place can
  // come to lie under the pointer and would hold it there.
  const candidates = pointer ? areas.filter((area) => area.id !== draggedId) : areas;
  let first: DropArea | undefined;
  if (pointer) {
    first = candidates
      .filter((area) => contains(area.rect, pointer))
      .map((area) => ({ area, score: meanCornerDistance(area.rect, pointer) }))
      .sort((a, b) => a.score - b.score)[0]?.area;
  }
  if (!first) {
    first = candidates
      .map((area) => ({ area, ratio: overlapRatio(area.rect, draggedRect) }))
      .filter((entry) => entry.ratio > 0)
      .sort((a, b) => b.ratio - a.ratio)[0]?.area;
  }
  if (!first) return lastTarget;
  if (first.kind === "list") {
    const draggedCenter = center(draggedRect);
    const nearest = candidates
      .filter((area) => area.kind === "card" && area.listId === first.id)
      .map((area) => ({ area, gap: distance(center(area.rect), draggedCenter) }))
      .sort((a, b) => a.gap - b.gap)[0]?.area;
    if (nearest) return nearest.id;
  }
  return first.id;
}

/** The list nearest to the dragged list, centre to centre. */
export function listCollision(areas: readonly DropArea[], draggedRect: Rect): string | null {
  const draggedCenter = center(draggedRect);
  return (
    areas
      .filter((area) => area.kind === "list")
      .map((area) => ({ id: area.id, gap: distance(center(area.rect), draggedCenter) }))
      .sort((a, b) => a.gap - b.gap)[0]?.id ?? null
  );
}

export interface OverItem {
  kind: "card" | "list";
  id: string;
}

export interface CardPlacement {
  listId: string;
  position: number;
  /** Cards before the slot in the target list (the dragged card left out). */
  index: number;
}

type Board = Pick<TaskEntities, "cards" | "lists" | "cardIdsByList">;

/**
 * Where a dropped or hovering card goes: before (or after) a card, or at the end of a list.
 * Over its own place it stays where it stands now (in the list a hover may have taken it to).
 */
export function placeCard(board: Board, cardId: string, over: OverItem | null, after: boolean): CardPlacement | null {
  const card = board.cards[cardId];
  if (!card || !over) return null;
  if (over.kind === "card" && over.id === cardId) {
    const index = (board.cardIdsByList[card.listId] ?? []).indexOf(cardId);
    return index < 0 ? null : { listId: card.listId, position: card.position, index };
  }
  let listId: string;
  let ids: string[];
  let index: number;
  if (over.kind === "card") {
    const target = board.cards[over.id];
    if (!target || target.id === cardId || target.boardId !== card.boardId) return null;
    listId = target.listId;
    ids = (board.cardIdsByList[listId] ?? []).filter((id) => id !== cardId);
    index = ids.indexOf(target.id) + (after ? 1 : 0);
  } else {
    const list = board.lists[over.id];
    if (!list || list.boardId !== card.boardId) return null;
    listId = list.id;
    ids = (board.cardIdsByList[listId] ?? []).filter((id) => id !== cardId);
    index = ids.length;
  }
  const previous = index > 0 ? (board.cards[ids[index - 1] ?? ""]?.position ?? null) : null;
  const next = index < ids.length ? (board.cards[ids[index] ?? ""]?.position ?? null) : null;
  return { listId, position: positionBetween(previous, next), index };
}

export interface AfterInput {
  phase: "hover" | "drop";
  over: OverItem;
  board: Board;
  cardId: string;
  draggedTop: number;
  overRect: Rect | null;
}

/**
 * Whether the card goes after the item it is over. Dropped onto a card of the
 * list it stands in now, it takes that card's place in the direction it came
 * from; otherwise the dragged copy's top edge against the item's middle decides.
 */
export function isAfter({ phase, over, board, cardId, draggedTop, overRect }: AfterInput): boolean {
  const card = board.cards[cardId];
  if (phase === "drop" && card && over.kind === "card" && board.cards[over.id]?.listId === card.listId) {
    const ids = board.cardIdsByList[card.listId] ?? [];
    return ids.indexOf(cardId) < ids.indexOf(over.id);
  }
  if (!overRect) return false;
  return draggedTop > overRect.top + overRect.height / 2;
}

/**
 * A dropped list's new position: it takes the index the target list had in
 * the full order, so a list dragged right lands after the target and one
 * dragged left lands before it. Null when nothing changes.
 */
export function listDropPosition(
  listIds: readonly string[],
  lists: Readonly<Record<string, { position: number } | undefined>>,
  draggedId: string,
  overId: string | null,
): number | null {
  if (!overId || overId === draggedId) return null;
  const targetIndex = listIds.indexOf(overId);
  if (targetIndex < 0 || !listIds.includes(draggedId)) return null;
  const rest = listIds.filter((id) => id !== draggedId);
  const previous = targetIndex > 0 ? (lists[rest[targetIndex - 1] ?? ""]?.position ?? null) : null;
  const next = targetIndex < rest.length ? (lists[rest[targetIndex] ?? ""]?.position ?? null) : null;
  return positionBetween(previous, next);
}
