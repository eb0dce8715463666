import { bench, describe } from "vitest";
import { foldCallNotices } from "./callNotices";
import { groupByDay, regroup, type GroupedItems } from "./dayGroups";
import { buildRows } from "./listRows";
import type { Message } from "./messageTypes";
import { makeMessage } from "./testMessages";

// What the channel view derives from a long history on each change: call folding, day
// groups with author headers and the flat rows. A live message and an older page should
// cost little next to deriving everything.
const SIZE = 5_000;
const NOW = 1_800_000_000_000;
const history: Message[] = [];
for (let seq = 1; seq <= SIZE + 50; seq += 1) {
  history.push(makeMessage({ id: `m${seq}`, messageSeq: seq, timestamp: NOW - (SIZE + 50 - seq) * 600_000, userId: `u${seq % 3}` }));
}
const loaded = history.slice(50, SIZE + 50);
const none = new Set<string>();

function derive(messages: readonly Message[], previous: GroupedItems | null): GroupedItems {
  const items = foldCallNotices(messages);
  const groups = regroup(previous, items, NOW);
  buildRows(groups, none);
  return { items, groups, now: NOW };
}

const settled = derive(loaded, null);
const live = [...loaded, makeMessage({ id: "live", messageSeq: SIZE + 51, timestamp: NOW + 1000 })];

describe(`deriving the rows of ${SIZE} messages`, () => {
  bench("everything from scratch", () => {
    buildRows(groupByDay(foldCallNotices(loaded), NOW), none);
  });
  bench("one live message", () => {
    derive(live, settled);
  });
  bench("an older page of 50 above", () => {
    derive(history, settled);
  });
});
