import { describe, expect, it } from "vitest";
import type { DisplayItem } from "./callNotices";
import { foldCallNotices } from "./callNotices";
import { dayLabel, groupByDay, regroup, utcDay, type GroupedItems } from "./dayGroups";
import { buildRows } from "./listRows";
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

// Older pages land above, live messages below, and records change in between; whatever path
// regrouping takes, it must give exactly the groups (and rows) a grouping from scratch gives.
describe("regrouping against grouping from scratch", () => {
  it("agrees for random pages, live messages and edits, with calls and day changes at the seams", () => {
    let seed = 11;
    const random = (limit: number) => {
      seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
      return seed % limit;
    };
    const texts = ["<p>hello</p>", "<p>Started an audio call.</p>", "<p>Call ended.</p>", "<p>more</p>", "<p>ok</p>"];
    const history: Message[] = [];
    let time = at("2025-06-01T22:00:00Z");
    for (let seq = 1; seq <= 400; seq += 1) {
      time += [20_000, 200_000, 400_000, 3_600_000, 10 * 3_600_000][random(5)] as number;
      history.push(makeMessage({ id: `m${seq}`, messageSeq: seq, timestamp: time, userId: `u${random(3)}`, text: texts[random(5)] as string }));
    }
    let low = 340;
    let high = 360;
    let now = at("2025-06-20T12:00:00Z");
    let previous: GroupedItems | null = null;
    for (let step = 0; step < 150; step += 1) {
      const move = random(6);
      if (move <= 1 && low > 0) low = Math.max(0, low - 1 - random(20));
      else if (move === 2 && high < history.length) high += 1;
      else if (move === 3) {
        const index = low + random(high - low);
        const record = history[index] as Message;
        history[index] = { ...record, deleted: random(3) === 0, text: texts[random(5)] as string };
      } else if (move === 4 && random(4) === 0) now += 86_400_000;
      const items = foldCallNotices(history.slice(low, high));
      const groups = regroup(previous, items, now);
      const fresh = groupByDay(items, now);
      expect(groups).toEqual(fresh);
      const boundaries = new Set([history[low]?.id ?? ""]);
      expect(buildRows(groups, boundaries).rows).toEqual(buildRows(fresh, boundaries).rows);
      previous = { items, groups, now };
    }
  });
});
