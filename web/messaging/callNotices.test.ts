import { describe, expect, it } from "vitest";
import { classifyCallNotice, foldCallNotices, formatCallDuration } from "./callNotices";
import { makeMessage } from "./testMessages";

describe("call notices", () => {
  it.each([
    ["<p>Started a video call</p>", { kind: "started", media: "video" }],
    ["started an AUDIO call.", { kind: "started", media: "audio" }],
    ["<p>Call ended</p>", { kind: "ended", duration: null }],
    ["Call ended · 4m   0s", { kind: "ended", duration: "4m 0s" }],
    ["<p>Call ended after 1h 2m 5s.</p>", { kind: "ended", duration: "1h 2m 5s" }],
    ["Call ended. - 42s", { kind: "ended", duration: "42s" }],
    ["Call declined", { kind: "declined" }],
    ["Missed the call.", { kind: "missed" }],
    ["<p>Joined&nbsp;the call</p>", { kind: "joined" }],
    ["Call left", { kind: "left" }],
    ["Canceled the call", { kind: "cancelled" }],
    ["Call cancelled.", { kind: "cancelled" }],
    ["<p>Started a video call with the team</p>", null],
    ["Call ended early", null],
  ])("%s", (text, expected) => {
    expect(classifyCallNotice(text)).toEqual(expected);
  });

  it.each([
    [0, null],
    [999, null],
    [-5000, null],
    [42_000, "42s"],
    [240_000, "4m 0s"],
    [3_725_000, "1h 2m 5s"],
    [3_600_000, "1h 0m 0s"],
  ])("formats %i ms as %s", (milliseconds, label) => {
    expect(formatCallDuration(milliseconds)).toBe(label);
  });

  const notice = (id: string, text: string, timestamp: number) => makeMessage({ id, text, timestamp });

  it("folds a start and its end into one ended card with the stated duration", () => {
    const items = foldCallNotices([
      notice("1", "<p>Started a video call</p>", 0),
      notice("2", "Joined the call", 1000),
      notice("3", "Call ended · 4m 0s", 9000),
      notice("4", "<p>after</p>", 10_000),
    ]);
    expect(items.map((item) => [item.message.id, item.call])).toEqual([
      ["1", { role: "start", media: "video", ended: true, durationLabel: "4m 0s" }],
      ["4", null],
    ]);
  });

  it("computes the duration from the timestamps when the end notice has none", () => {
    const items = foldCallNotices([notice("1", "Started an audio call", 0), notice("2", "Call ended", 65_000)]);
    expect(items).toHaveLength(1);
    expect(items[0]?.call).toEqual({ role: "start", media: "audio", ended: true, durationLabel: "1m 5s" });
  });

  it("shows an end notice without a start as its own card", () => {
    const items = foldCallNotices([notice("1", "Call ended - 42s", 0)]);
    expect(items[0]?.call).toEqual({ role: "end", media: null, ended: true, durationLabel: "42s" });
  });

  it("ends a started call on a missed notice without a duration and hides the notice", () => {
    const items = foldCallNotices([notice("1", "Started a video call", 0), notice("2", "Call missed", 30_000), notice("3", "Call ended", 40_000)]);
    expect(items.map((item) => [item.message.id, item.call?.ended, item.call?.durationLabel])).toEqual([
      ["1", true, null],
      ["3", true, null],
    ]);
  });
});
