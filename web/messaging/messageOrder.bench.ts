import { bench, describe } from "vitest";
import { insertInOrder, mergeIntoOrder, sortedOrder } from "./messageOrder";
import type { Message } from "./messageTypes";
import { makeMessage } from "./testMessages";

const SIZE = 10_000;
const base = new Map<string, Message>();
for (let seq = 1; seq <= SIZE; seq += 1) {
  const message = makeMessage({ id: String(seq * 2), messageSeq: seq * 2, timestamp: 1_700_000_000_000 + seq * 1000 });
  base.set(message.id, message);
}
const order = sortedOrder(base);

function withOne(message: Message): Map<string, Message> {
  return new Map(base).set(message.id, message);
}

// A live message lands at the end; a late page entry lands in the middle.
const appended = withOne(makeMessage({ id: "live", messageSeq: SIZE * 2 + 1, timestamp: 1_800_000_000_000 }));
const middle = withOne(makeMessage({ id: "late", messageSeq: SIZE + 1, timestamp: 1_700_000_000_000 + (SIZE / 2) * 1000 + 1 }));

describe(`one new message among ${SIZE}: appended at the end`, () => {
  bench("ordered insert", () => {
    insertInOrder(order, "live", appended);
  });
  bench("full re-sort", () => {
    sortedOrder(appended);
  });
});

describe(`one new message among ${SIZE}: in the middle`, () => {
  bench("ordered insert", () => {
    insertInOrder(order, "late", middle);
  });
  bench("full re-sort", () => {
    sortedOrder(middle);
  });
});

// An older page of 50 lands above everything loaded.
const page = Array.from({ length: 50 }, (_, index) =>
  makeMessage({ id: `old${index}`, messageSeq: index + 1, timestamp: 1_600_000_000_000 + index * 1000 }),
);
const withPage = new Map(base);
for (const message of page) withPage.set(message.id, message);
const pageIds = page.map((message) => message.id);

describe(`an older page of ${page.length} above ${SIZE}`, () => {
  bench("page merge", () => {
    mergeIntoOrder(order, base, withPage, pageIds);
  });
  bench("full re-sort", () => {
    sortedOrder(withPage);
  });
});
