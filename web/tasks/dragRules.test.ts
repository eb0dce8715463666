import { describe, expect, it } from "vitest";
import { cardCollision, isAfter, listDropPosition, placeCard, type DropArea } from "./dragRules";
import { card, list } from "./testBoard";

// Two lists side by side, 272 wide; cards 60 high under a 40 high header.
const areas: DropArea[] = [
  { id: "l1", kind: "list", listId: null, rect: { left: 0, top: 0, width: 272, height: 400 } },
  { id: "l2", kind: "list", listId: null, rect: { left: 288, top: 0, width: 272, height: 400 } },
  { id: "c1", kind: "card", listId: "l1", rect: { left: 8, top: 40, width: 256, height: 60 } },
  { id: "c2", kind: "card", listId: "l1", rect: { left: 8, top: 108, width: 256, height: 60 } },
  { id: "c3", kind: "card", listId: "l2", rect: { left: 296, top: 40, width: 256, height: 60 } },
  { id: "c4", kind: "card", listId: "l2", rect: { left: 296, top: 108, width: 256, height: 60 } },
];

const board = {
  lists: { l1: list("l1", "b1", 1024), l2: list("l2", "b1", 2048), l3: list("l3", "b1", 3072) },
  cards: { c1: card("c1", "l1", 1024), c2: card("c2", "l1", 2048), c3: card("c3", "l2", 1024), c4: card("c4", "l2", 2048) },
  cardIdsByList: { l1: ["c1", "c2"], l2: ["c3", "c4"], l3: [] },
};

describe("card collision", () => {
  it("takes the area under the pointer nearest by its corners when the pointer is in two", () => {
    const over = cardCollision({ areas, draggedId: "c1", draggedRect: { left: 300, top: 110, width: 256, height: 60 }, pointer: { x: 320, y: 130 }, lastTarget: null });
    expect(over).toBe("c4");
  });

  it("turns a list into its card nearest to the dragged card", () => {
    const over = cardCollision({ areas, draggedId: "c1", draggedRect: { left: 290, top: 190, width: 256, height: 60 }, pointer: { x: 400, y: 300 }, lastTarget: null });
    expect(over).toBe("c4");
  });

  it("keyboard drags go by overlap, the largest share first", () => {
    const over = cardCollision({ areas, draggedId: "c1", draggedRect: { left: 8, top: 100, width: 256, height: 60 }, pointer: null, lastTarget: null });
    expect(over).toBe("c2");
  });

  it("a card picked up by keyboard and not moved is over its own place", () => {
    const own = { left: 8, top: 40, width: 256, height: 60 };
    expect(cardCollision({ areas, draggedId: "c1", draggedRect: own, pointer: null, lastTarget: null })).toBe("c1");
    // One step down lands on the next card's place.
    expect(cardCollision({ areas, draggedId: "c1", draggedRect: { ...own, top: 108 }, pointer: null, lastTarget: "c1" })).toBe("c2");
  });

  it("over nothing keeps the last target", () => {
    const over = cardCollision({ areas, draggedId: "c1", draggedRect: { left: 900, top: 900, width: 256, height: 60 }, pointer: { x: 950, y: 950 }, lastTarget: "l2" });
    expect(over).toBe("l2");
  });
});

describe("card placement", () => {
  it.each([
    ["before a card of another list", { kind: "card", id: "c3" }, false, { listId: "l2", position: 512, index: 0 }],
    ["after the last card of another list", { kind: "card", id: "c4" }, true, { listId: "l2", position: 3072, index: 2 }],
    ["between two cards", { kind: "card", id: "c4" }, false, { listId: "l2", position: 1536, index: 1 }],
    ["onto an empty list", { kind: "list", id: "l3" }, false, { listId: "l3", position: 1024, index: 0 }],
    ["onto its own list: the end", { kind: "list", id: "l1" }, false, { listId: "l1", position: 3072, index: 1 }],
    ["over its own place: where it stands", { kind: "card", id: "c1" }, false, { listId: "l1", position: 1024, index: 0 }],
  ] as const)("%s", (_name, over, after, expected) => {
    expect(placeCard(board, "c1", over, after)).toEqual(expected);
  });

  it("has no placement over something unknown", () => {
    expect(placeCard(board, "c1", { kind: "list", id: "elsewhere" }, false)).toBeNull();
    expect(placeCard(board, "c1", { kind: "card", id: "gone" }, false)).toBeNull();
  });

  it("over its own place after a hover took it to another list, it stays there", () => {
    const hovered = {
      ...board,
      cards: { ...board.cards, c1: card("c1", "l2", 3072) },
      cardIdsByList: { l1: ["c2"], l2: ["c3", "c4", "c1"], l3: [] },
    };
    expect(placeCard(hovered, "c1", { kind: "card", id: "c1" }, false)).toEqual({ listId: "l2", position: 3072, index: 2 });
  });

  it("dropped onto a card of its own list it goes after it when it stood before", () => {
    const drop = { phase: "drop" as const, board, cardId: "c1", draggedTop: 0, overRect: null };
    expect(isAfter({ ...drop, over: { kind: "card", id: "c2" } })).toBe(true);
    expect(isAfter({ ...drop, cardId: "c2", over: { kind: "card", id: "c1" } })).toBe(false);
    // Elsewhere, the dragged copy's top edge against the middle decides.
    expect(isAfter({ ...drop, over: { kind: "card", id: "c3" }, draggedTop: 71, overRect: areas[4]!.rect })).toBe(true);
    expect(isAfter({ ...drop, over: { kind: "card", id: "c3" }, draggedTop: 69, overRect: areas[4]!.rect })).toBe(false);
  });
});

describe("list drop", () => {
  const lists = { a: { position: 1024 }, b: { position: 2048 }, c: { position: 3072 }, d: { position: 4096 } };
  const order = ["a", "b", "c", "d"];

  it("the first of four lists dropped onto the third lands between the third and the fourth", () => {
    expect(listDropPosition(order, lists, "a", "c")).toBe(3584);
  });

  it("a list dragged left lands before its target", () => {
    expect(listDropPosition(order, lists, "d", "b")).toBe(1536);
  });

  it("onto itself or something else nothing happens", () => {
    expect(listDropPosition(order, lists, "a", "a")).toBeNull();
    expect(listDropPosition(order, lists, "a", "card-1")).toBeNull();
  });
});
