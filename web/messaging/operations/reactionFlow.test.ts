import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Reaction } from "../messageTypes";
import { toggleReactionOptimistically } from "./reactionFlow";
import { ReactionMarks } from "./reactionMarks";

const thumbs: Reaction = { emoji: "👍", count: 1, userIds: ["b"], hasCurrentUser: false };

function deferred() {
  let resolve!: () => void;
  let reject!: (error: Error) => void;
  const promise = new Promise<void>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function setup() {
  let current: Reaction[] = [thumbs];
  const marks = new ReactionMarks();
  const pending = deferred();
  const toggleReaction = vi.fn(() => pending.promise);
  const log = { error: vi.fn() };
  const target = { read: () => current, write: (next: Reaction[]) => (current = next) };
  const run = (fromPicker: boolean) =>
    toggleReactionOptimistically({ api: { toggleReaction }, log, marks }, target, {
      channelId: "c",
      messageId: "m",
      emoji: "👍",
      userId: "me",
      fromPicker,
      failureLog: fromPicker ? "Failed to add reaction:" : "Failed to toggle reaction:",
    });
  return { marks, pending, log, run, current: () => current, toggleReaction };
}

describe("reaction animation mark", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each([
    ["a chip or quick reaction", 400, false],
    ["a pick from the picker", 300, true],
  ])("after success, %s keeps its mark for %i ms", async (_name, ms, fromPicker) => {
    const s = setup();
    const done = s.run(fromPicker);
    expect(s.marks.of("m")).toEqual(["👍"]);
    s.pending.resolve();
    await expect(done).resolves.toBe(true);
    vi.advanceTimersByTime(ms - 1);
    expect(s.marks.of("m")).toEqual(["👍"]);
    vi.advanceTimersByTime(1);
    expect(s.marks.of("m")).toEqual([]);
  });

  it("a failure restores the reactions and clears the mark at once", async () => {
    const s = setup();
    const done = s.run(true);
    expect(s.current()[0]?.userIds).toEqual(["b", "me"]);
    s.pending.reject(new Error("boom"));
    await expect(done).resolves.toBe(false);
    expect(s.marks.of("m")).toEqual([]);
    expect(s.current()).toEqual([thumbs]);
    expect(s.log.error).toHaveBeenCalledWith("Failed to add reaction:", expect.any(Error));
  });

  it("an earlier toggle's timer leaves the mark of a later one still in flight", async () => {
    const s = setup();
    const first = s.run(false);
    s.pending.resolve();
    await first;
    const second = deferred();
    s.toggleReaction.mockImplementationOnce(() => second.promise);
    const again = s.run(false);
    vi.advanceTimersByTime(400);
    expect(s.marks.of("m")).toEqual(["👍"]);
    second.resolve();
    await again;
    vi.advanceTimersByTime(400);
    expect(s.marks.of("m")).toEqual([]);
  });

  it("marks of one target keep their identity while another target changes", () => {
    const marks = new ReactionMarks();
    marks.mark("m1", "👍");
    const before = marks.of("m1");
    const ticket = marks.mark("m2", "✅");
    expect(marks.of("m1")).toBe(before);
    marks.clear("m2", "✅", ticket);
    expect(marks.of("m1")).toBe(before);
    expect(marks.of("m2")).toEqual([]);
  });
});
