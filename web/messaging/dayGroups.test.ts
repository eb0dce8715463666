import { describe, expect, it } from "vitest";
import type { DisplayItem } from "./callNotices";
import { dayLabel, groupByDay, regroup, utcDay } from "./dayGroups";
import { makeMessage } from "./testMessages";
import type { Message } from "./messageTypes";

const item = (overrides: Partial<Message> & { id: string }): DisplayItem => ({ message: makeMessage(overrides), call: null });
const at = (iso: string) => Date.parse(iso);
const NOW = at("2025-06-10T12:00:00Z");

describe("day groups", () => {
  it("splits 23:59 and 00:01 UTC into two days", () => {
    const groups = groupByDay(
      [item({ id: "a", timestamp: at("2025-03-04T23:59:00Z") }), item({ id: "b", timestamp: at("2025-03-05T00:01:00Z") })],
      NOW,
    );
    expect(groups.map((group) => group.label)).toEqual(["March 4", "March 5"]);
  });

  it.each([
    ["2025-06-10T00:00:00Z", "Today"],
    ["2025-06-09T23:59:59Z", "Yesterday"],
    ["2025-03-05T10:00:00Z", "March 5"],
    ["2024-03-05T10:00:00Z", "March 5, 2024"],
  ])("labels %s as %s", (iso, label) => {
    expect(dayLabel(utcDay(at(iso)), NOW)).toBe(label);
  });

  it.each([
    ["300 s later from the same author", { userId: "u1", timestamp: 300_000 }, false],
    ["301 s later from the same author", { userId: "u1", timestamp: 301_000 }, true],
    ["another author", { userId: "u2", timestamp: 1000 }, true],
  ])("shows a header for %s: %s", (_name, second, header) => {
    const [group] = groupByDay([item({ id: "a", userId: "u1", timestamp: 0 }), item({ id: "b", ...second })], NOW);
    expect(group?.rows.map((row) => row.showHeader)).toEqual([true, header]);
  });

  it("always shows a header after a deleted message", () => {
    const [group] = groupByDay([item({ id: "a", deleted: true, timestamp: 0 }), item({ id: "b", timestamp: 1000 })], NOW);
    expect(group?.rows[1]?.showHeader).toBe(true);
  });

  it("extends the groups for one appended item and regroups for anything else", () => {
    const first = [item({ id: "a", timestamp: NOW - 1000 })];
    const groups = groupByDay(first, NOW);
    const appended = [...first, item({ id: "b", timestamp: NOW })];
    const extended = regroup({ items: first, groups }, appended, NOW);
    expect(extended).toEqual(groupByDay(appended, NOW));
    expect(groups[0]?.rows).toHaveLength(1);
    const replaced = [item({ id: "z", timestamp: NOW - 2000 }), ...first];
    expect(regroup({ items: first, groups }, replaced, NOW)).toEqual(groupByDay(replaced, NOW));
  });

  it("keeps the group object of every day an older page or a change leaves as it was", () => {
    const day = (n: number) => at(`2025-06-0${n}T10:00:00Z`);
    const latest = [item({ id: "c", timestamp: day(3) }), item({ id: "d", timestamp: day(4) }), item({ id: "e", timestamp: day(5) })];
    const groups = groupByDay(latest, NOW);
    const withOlder = [item({ id: "a", timestamp: day(2) }), item({ id: "b", timestamp: day(3) - 1000 }), ...latest];
    const afterPage = regroup({ items: latest, groups }, withOlder, NOW);
    expect(afterPage).toEqual(groupByDay(withOlder, NOW));
    // Day 3 gained a message; days 4 and 5 are untouched.
    expect(afterPage.map((group) => groups.includes(group))).toEqual([false, false, true, true]);

    const edited = withOlder.map((entry) => (entry.message.id === "d" ? item({ id: "d", timestamp: day(4), text: "<p>edited</p>" }) : entry));
    const afterEdit = regroup({ items: withOlder, groups: afterPage }, edited, NOW);
    expect(afterEdit.map((group) => afterPage.includes(group))).toEqual([true, true, false, true]);
  });

  it("redraws a day whose call card changed although its message did not", () => {
    const start = makeMessage({ id: "s", timestamp: NOW - 5000 });
    const open: DisplayItem[] = [{ message: start, call: { role: "start", media: "audio", ended: false, durationLabel: null } }];
    const groups = groupByDay(open, NOW);
    const ended: DisplayItem[] = [{ message: start, call: { role: "start", media: "audio", ended: true, durationLabel: "4m 0s" } }];
    const [group] = regroup({ items: open, groups }, ended, NOW);
    expect(group).not.toBe(groups[0]);
    expect(group?.rows[0]?.item.call?.ended).toBe(true);
  });
});

describe("day labels across midnight", () => {
  const beforeMidnight = at("2025-06-10T23:59:00Z");
  const afterMidnight = at("2025-06-11T00:01:00Z");

  it("turns the old Today into Yesterday when a live message opens the new day", () => {
    const evening = [item({ id: "a", timestamp: beforeMidnight - 60_000 })];
    const groups = regroup(null, evening, beforeMidnight);
    expect(groups.map((group) => group.label)).toEqual(["Today"]);
    const withLive = [...evening, item({ id: "b", timestamp: afterMidnight })];
    const next = regroup({ items: evening, groups, now: beforeMidnight }, withLive, afterMidnight);
    expect(next.map((group) => group.label)).toEqual(["Yesterday", "Today"]);
    expect(next).toEqual(groupByDay(withLive, afterMidnight));
  });

  it("relabels an unchanged list when only the clock moved on", () => {
    const items = [item({ id: "a", timestamp: at("2025-06-09T10:00:00Z") }), item({ id: "b", timestamp: beforeMidnight })];
    const groups = regroup(null, items, beforeMidnight);
    expect(groups.map((group) => group.label)).toEqual(["Yesterday", "Today"]);
    const later = regroup({ items, groups, now: beforeMidnight }, items, afterMidnight);
    expect(later.map((group) => group.label)).toEqual(["June 9", "Yesterday"]);
  });
});
