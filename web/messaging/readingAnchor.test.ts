import { describe, expect, it } from "vitest";
import { anchoredScrollTop, readingAnchor } from "./readingAnchor";

const rows = [
  { key: "a", start: 100, end: 160 },
  { key: "b", start: 160, end: 190 },
  { key: "c", start: 190, end: 250 },
];

describe("reading anchor", () => {
  it.each([
    [0, { key: "a", offset: -100 }],
    [159, { key: "a", offset: 59 }],
    [160, { key: "b", offset: 0 }],
    [200, { key: "c", offset: 10 }],
    [999, { key: "c", offset: 809 }],
  ])("at scroll offset %i the reader is anchored to %o", (scrollTop, anchor) => {
    expect(readingAnchor(rows, scrollTop)).toEqual(anchor);
  });

  it("keeps the anchored row in place when rows arrive above it, and gives up when it is gone", () => {
    const anchor = readingAnchor(rows, 170)!;
    const after = new Map([["b", 160 + 1200]]);
    expect(anchoredScrollTop(anchor, (key) => after.get(key))).toBe(1370);
    expect(anchoredScrollTop(anchor, () => undefined)).toBeNull();
    expect(readingAnchor([], 0)).toBeNull();
  });
});
