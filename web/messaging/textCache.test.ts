import { describe, expect, it } from "vitest";
import { TextCache } from "./textCache";

describe("TextCache", () => {
  it("drops the oldest insertion when full, whatever was read since", () => {
    const cache = new TextCache<number>(2);
    cache.set("a", 1);
    cache.set("b", 2);
    expect(cache.get("a")).toBe(1);
    cache.set("c", 3);
    expect(cache.get("a")).toBeUndefined();
    expect([cache.get("b"), cache.get("c"), cache.size]).toEqual([2, 3, 2]);
  });

  it("moves a key written again to the newest place", () => {
    const cache = new TextCache<number>(2);
    cache.set("a", 1);
    cache.set("b", 2);
    cache.set("a", 10);
    cache.set("c", 3);
    expect(cache.get("b")).toBeUndefined();
    expect([cache.get("a"), cache.get("c")]).toEqual([10, 3]);
  });
});
