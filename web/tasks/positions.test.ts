import { describe, expect, it } from "vitest";
import { listChoicePosition, positionAfterLast, positionBetween, sortIdsByPosition } from "./positions";

describe("positions", () => {
  it.each([
    ["first item of an empty list", null, null, 1024],
    ["after the last", 1024, null, 2048],
    ["between 1024 and 2048", 1024, 2048, 1536],
    ["before a first item at 1024", null, 1024, 512],
  ])("%s", (_name, previous, next, expected) => {
    expect(positionBetween(previous, next)).toBe(expected);
  });

  it("places new items after the last one", () => {
    expect(positionAfterLast([])).toBe(1024);
    expect(positionAfterLast([1024])).toBe(2048);
    expect(positionAfterLast([3000, 1024])).toBe(4024);
  });

  it("orders equal positions by id in code units, not by locale", () => {
    const items = { b: { id: "b", position: 5 }, B: { id: "B", position: 5 }, a: { id: "a", position: 1 } };
    expect(sortIdsByPosition(["b", "B", "a"], items)).toEqual(["a", "B", "b"]);
    expect(sortIdsByPosition(["B", "b", "a", "gone"], items)).toEqual(["a", "B", "b"]);
  });

  it("choosing another list puts the card after its last card; its own list does nothing", () => {
    const items = { a: { id: "a", position: 1024 }, b: { id: "b", position: 4096 }, c: { id: "c", position: 100 } };
    expect(listChoicePosition({ id: "c", listId: "l1" }, "l2", ["a", "b"], items)).toBe(5120);
    expect(listChoicePosition({ id: "c", listId: "l1" }, "l3", [], items)).toBe(1024);
    expect(listChoicePosition({ id: "c", listId: "l1" }, "l1", ["c", "a"], items)).toBeNull();
  });
});
