import { describe, expect, it } from "vitest";
import { computeLoadKey, LoadKeyHolder } from "./loadKey";

describe("computeLoadKey", () => {
  it.each<[string | null, string | null, boolean, string]>([
    ["tok", "org", false, "tok:org"],
    [null, null, false, "anonymous:no-org"],
    ["tok", null, false, "tok:no-org"],
    ["tok", "org", true, "transition:tok:org"],
  ])("%s / %s / transitioning %s -> %s", (token, org, transitioning, key) => {
    expect(computeLoadKey(token, org, transitioning)).toBe(key);
  });
});

describe("LoadKeyHolder", () => {
  it("treats answers of an earlier key, or of a closed page, as stale", () => {
    const holder = new LoadKeyHolder("a:1");
    const started = holder.current;
    expect(holder.isCurrent(started)).toBe(true);
    holder.set("transition:2:1700000000000");
    expect(holder.isCurrent(started)).toBe(false);
    holder.set("a:1");
    expect(holder.isCurrent(started)).toBe(true);
    holder.close();
    expect(holder.isCurrent(started)).toBe(false);
  });
});
