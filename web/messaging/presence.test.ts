import { describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../api/request";
import {
  applyPresenceEntries,
  memberPresence,
  normalisePresence,
  presenceBatchEntries,
  presenceQueryIds,
  queryPresence,
} from "./presence";

describe("presence", () => {
  it.each([
    ["online", "online"],
    ["away", "away"],
    ["offline", "offline"],
    ["busy", "unknown"],
    [undefined, "unknown"],
  ])("reads %s as %s", (value, expected) => {
    expect(normalisePresence(value)).toBe(expected);
  });

  it("queries only the first 250 distinct, trimmed, non-empty ids", () => {
    const ids = [" u0 ", "", "u0", ...Array.from({ length: 300 }, (_, index) => `u${index}`)];
    const query = presenceQueryIds(ids);
    expect(query).toHaveLength(250);
    expect(query[0]).toBe("u0");
    expect(query[249]).toBe("u249");
  });

  it("sends nothing for an empty list and logs a failed query without changing anything", async () => {
    const api = { queryPresence: vi.fn().mockRejectedValueOnce(new Error("down")) };
    const hooks = { log: { warn: vi.fn() }, onSessionInvalid: vi.fn() };
    await expect(queryPresence(api, "tok", [" ", ""], hooks)).resolves.toEqual([]);
    expect(api.queryPresence).not.toHaveBeenCalled();
    await expect(queryPresence(api, "tok", ["a"], hooks)).resolves.toEqual([]);
    expect(hooks.log.warn).toHaveBeenCalledWith("[MainApp] Failed to load presence:", expect.any(Error));
    expect(hooks.onSessionInvalid).not.toHaveBeenCalled();
    api.queryPresence.mockRejectedValueOnce(new CorvaneApiError("Invalid or expired token", 401, null));
    await expect(queryPresence(api, "tok", ["a"], hooks)).resolves.toEqual([]);
    expect(hooks.onSessionInvalid).toHaveBeenCalledOnce();
  });

  it("normalises answered entries and drops those without a user id", async () => {
    const api = {
      queryPresence: vi.fn().mockResolvedValueOnce([
        { userId: "a", presence: "online" },
        { userId: "b", presence: "busy" },
        { userId: "", presence: "online" },
      ]),
    };
    await expect(queryPresence(api, "tok", ["a", "b"], { onSessionInvalid: vi.fn() })).resolves.toEqual([
      { userId: "a", presence: "online" },
      { userId: "b", presence: "unknown" },
    ]);
    expect(api.queryPresence).toHaveBeenCalledWith({ token: "tok", userIds: ["a", "b"] });
  });

  it("applies batches over the map and ignores a batch without a list", () => {
    const map = applyPresenceEntries({ a: "online", b: "away" }, [{ userId: "b", presence: "busy" }, { userId: "c", presence: "offline" }]);
    expect(map).toEqual({ a: "online", b: "unknown", c: "offline" });
    expect(presenceBatchEntries({ userId: "a" })).toBeNull();
  });

  it("prefers the map, then the member record, then unknown", () => {
    expect(memberPresence({ id: "a", presence: "offline" }, { a: "online" })).toBe("online");
    expect(memberPresence({ id: "a", presence: "away" }, {})).toBe("away");
    expect(memberPresence({ id: "a" }, {})).toBe("unknown");
  });
});
