import { describe, expect, it, vi } from "vitest";
import type { Reaction } from "../messageTypes";
import { pinButtonTitle } from "./pinStore";
import { toggleReactionOptimistically } from "./reactionFlow";
import { applyReaction, reactedTitle, reactionOp } from "./reactionRules";

const r = (emoji: string, userIds: string[], hasCurrentUser = false): Reaction => ({ emoji, count: userIds.length, userIds, hasCurrentUser });

describe("local reaction rule", () => {
  it.each<[string, Reaction[], string, "add" | "remove", Reaction[]]>([
    ["add a new emoji at the end", [r("👍", ["b"])], "🎉", "add", [r("👍", ["b"]), r("🎉", ["me"], true)]],
    ["add to an existing emoji", [r("👍", ["b"])], "👍", "add", [r("👍", ["b", "me"], true)]],
    ["second add changes nothing", [r("👍", ["me"], true)], "👍", "add", [r("👍", ["me"], true)]],
    ["remove keeps others", [r("👍", ["b", "me"], true)], "👍", "remove", [r("👍", ["b"])]],
    ["last user's removal drops the chip", [r("✅", ["me"], true), r("👍", ["b"])], "✅", "remove", [r("👍", ["b"])]],
    ["remove without own reaction changes nothing", [r("👍", ["b"])], "👍", "remove", [r("👍", ["b"])]],
  ])("%s", (_name, before, emoji, op, after) => {
    expect(applyReaction(before, emoji, "me", op)).toEqual(after);
  });

  it("a count that disagrees with the users still cannot go below zero", () => {
    expect(applyReaction([{ emoji: "👍", count: 0, userIds: ["me", "b"], hasCurrentUser: true }], "👍", "me", "remove")).toEqual([]);
  });

  it("toggling removes one's own reaction and adds otherwise", () => {
    expect(reactionOp([r("👍", ["me"])], "👍", "me")).toBe("remove");
    expect(reactionOp([r("👍", ["b"])], "👍", "me")).toBe("add");
  });

  it.each([
    [1, "1 person reacted", "1 pinned message"],
    [3, "3 people reacted", "3 pinned messages"],
    [0, "0 people reacted", "No pinned messages"],
  ])("titles for %i", (count, chip, pin) => {
    expect(reactedTitle(count)).toBe(chip);
    expect(pinButtonTitle(count)).toBe(pin);
  });
});

describe("optimistic reaction toggle", () => {
  function target(initial: Reaction[]) {
    let current = initial;
    const writes: Reaction[][] = [];
    return {
      writes,
      get current() {
        return current;
      },
      read: () => current,
      write: (next: Reaction[]) => {
        current = next;
        writes.push(next);
      },
    };
  }

  it("restores the previous list and logs when the service refuses", async () => {
    const t = target([r("👍", ["b"])]);
    const log = { error: vi.fn() };
    const toggleReaction = vi.fn().mockRejectedValue(new Error("boom"));
    const ok = await toggleReactionOptimistically({ api: { toggleReaction }, log }, t, {
      channelId: "c",
      messageId: "m",
      emoji: "👍",
      userId: "me",
      failureLog: "Failed to toggle reaction:",
    });
    expect(ok).toBe(false);
    expect(t.writes[0]).toEqual([r("👍", ["b", "me"], true)]);
    expect(t.current).toEqual([r("👍", ["b"])]);
    expect(toggleReaction).toHaveBeenCalledWith({ channelId: "c", messageId: "m", emoji: "👍", op: "add" });
    expect(log.error).toHaveBeenCalledWith("Failed to toggle reaction:", expect.any(Error));
  });

  it("the picker always sends add, even for an emoji the user already used", async () => {
    const t = target([r("👍", ["me"], true)]);
    const toggleReaction = vi.fn().mockResolvedValue(undefined);
    await toggleReactionOptimistically({ api: { toggleReaction } }, t, {
      channelId: "c",
      messageId: "m",
      emoji: "👍",
      userId: "me",
      fromPicker: true,
      failureLog: "Failed to add reaction:",
    });
    expect(toggleReaction).toHaveBeenCalledWith(expect.objectContaining({ op: "add" }));
    expect(t.current).toEqual([r("👍", ["me"], true)]);
  });
});
