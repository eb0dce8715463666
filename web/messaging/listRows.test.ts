import { describe, expect, it } from "vitest";
import type { DisplayItem } from "./callNotices";
import { groupByDay } from "./dayGroups";
import { buildRows, rowForMessage, stickyDayIndex } from "./listRows";
import { HeightCache } from "./heightCache";
import { makeMessage } from "./testMessages";

const at = (iso: string) => Date.parse(iso);
const NOW = at("2025-06-10T12:00:00Z");
const item = (id: string, iso: string): DisplayItem => ({ message: makeMessage({ id, timestamp: at(iso) }), call: null });
const items = [item("a", "2025-06-08T10:00:00Z"), item("b", "2025-06-08T11:00:00Z"), item("c", "2025-06-09T10:00:00Z"), item("d", "2025-06-10T10:00:00Z")];
const groups = groupByDay(items, NOW);
const keys = (list: ReturnType<typeof buildRows>) => list.rows.map((row) => row.key);

describe("list rows", () => {
  it("puts a divider before each day and each page boundary, and a gap row where history is missing", () => {
    expect(keys(buildRows(groups, new Set()))).toEqual(["day:20247", "a", "b", "day:20248", "c", "day:20249", "d"]);
    expect(keys(buildRows(groups, new Set(["b", "c"])))).toEqual(["day:20247", "a", "older:b", "b", "day:20248", "older:c", "c", "day:20249", "d"]);
  });

  // A list that went on past a gap let the reader scroll beyond it before its row was drawn;
  // the pages filling it then landed above them, out of sight, one after another.
  it.each([
    ["older", "c", ["day:20247", "a", "b", "gap"], 3],
    ["older", "b", ["day:20247", "a", "gap"], 2],
    ["newer", "c", ["gap", "day:20248", "c", "day:20249", "d"], 0],
    ["newer", "b", ["gap", "day:20247", "b", "day:20248", "c", "day:20249", "d"], 0],
  ] as const)("on the %s side of a gap above %s, draws that side only and ends at the gap row", (side, beforeId, expected, gapIndex) => {
    const list = buildRows(groups, new Set(), { beforeId, side });
    expect(keys(list)).toEqual(expected);
    expect(list.gapIndex).toBe(gapIndex);
    expect(list.indexOf.has("a")).toBe(side === "older");
    expect(list.indexOf.has("d")).toBe(side === "newer");
    expect(list.dayIndexes.map((index) => list.rows[index]?.kind)).toEqual(list.dayIndexes.map(() => "day"));
  });

  it("gives the first message after the gap its header, and keeps the page boundaries on the side shown", () => {
    const sameAuthor = groupByDay([item("p", "2025-06-09T10:00:00Z"), item("q", "2025-06-09T10:01:00Z")], NOW);
    expect(sameAuthor[0]?.rows[1]?.showHeader).toBe(false);
    const newer = buildRows(sameAuthor, new Set(["q"]), { beforeId: "q", side: "newer" });
    expect(keys(newer)).toEqual(["gap", "day:20248", "older:q", "q"]);
    expect(newer.rows.at(-1)).toMatchObject({ kind: "message", showHeader: true });
  });

  it.each([
    [0, 0],
    [2, 0],
    [3, 3],
    [4, 3],
    [6, 5],
  ])("pins the day divider of the top row: row %i shows day row %i", (top, pinned) => {
    expect(stickyDayIndex(buildRows(groups, new Set()).dayIndexes, top)).toBe(pinned);
  });

  it("finds the row to centre for a message, its card's row for a folded call notice, none for one not loaded", () => {
    const list = buildRows(groups, new Set());
    const order = ["a", "b", "ended", "c", "d"];
    expect(rowForMessage(list, order, "c")).toBe(4);
    expect(rowForMessage(list, order, "ended")).toBe(2);
    expect(rowForMessage(list, order, "z")).toBeNull();
  });
});

describe("height cache", () => {
  it("keeps measured heights by row and width, and forgets the oldest width", () => {
    const cache = new HeightCache();
    cache.set(800, "m1", 64);
    cache.set(800.4, "m2", 30);
    expect(cache.get(800, "m1")).toBe(64);
    expect(cache.get(800, "m2")).toBe(30);
    expect(cache.get(600, "m1")).toBeUndefined();
    cache.set(600, "m1", 90);
    cache.set(500, "m1", 120);
    cache.set(400, "m1", 150);
    expect(cache.get(800, "m1")).toBeUndefined();
    expect(cache.get(400, "m1")).toBe(150);
  });

  it("ignores a row measured before it was laid out", () => {
    const cache = new HeightCache();
    cache.set(800, "m1", 0);
    cache.set(0, "m1", 40);
    expect(cache.get(800, "m1")).toBeUndefined();
  });
});
