import { describe, expect, it } from "vitest";
import { compareMessages, insertInOrder, mergeIntoOrder, sortedOrder } from "./messageOrder";
import { makeMessage } from "./testMessages";
import type { Message } from "./messageTypes";

const map = (...messages: Message[]) => new Map(messages.map((message) => [message.id, message]));

describe("message order", () => {
  it.each([
    ["lower sequence first, whatever the time", { id: "b", messageSeq: 1, timestamp: 9 }, { id: "a", messageSeq: 2, timestamp: 1 }, -1],
    ["time decides when one has no sequence", { id: "b", messageSeq: 5, timestamp: 1 }, { id: "a", timestamp: 2 }, -1],
    ["time decides when sequences are equal", { id: "b", messageSeq: 5, timestamp: 3 }, { id: "a", messageSeq: 5, timestamp: 2 }, 1],
    ["id text decides the rest", { id: "a", timestamp: 2 }, { id: "b", timestamp: 2 }, -1],
  ])("%s", (_name, a, b, sign) => {
    expect(Math.sign(compareMessages(makeMessage(a), makeMessage(b)))).toBe(sign);
  });

  it("inserts a new id before the first message that sorts after it", () => {
    const messages = map(
      makeMessage({ id: "1", messageSeq: 1 }),
      makeMessage({ id: "3", messageSeq: 3 }),
      makeMessage({ id: "2", messageSeq: 2 }),
    );
    expect(insertInOrder(["1", "3"], "2", messages)).toEqual(["1", "2", "3"]);
    expect(insertInOrder(["1", "2"], "3", messages)).toEqual(["1", "2", "3"]);
  });

  it("moves an id that is already present instead of duplicating it", () => {
    const messages = map(makeMessage({ id: "a", timestamp: 50 }), makeMessage({ id: "b", timestamp: 20 }), makeMessage({ id: "c", timestamp: 30 }));
    expect(insertInOrder(["a", "b", "c"], "a", messages)).toEqual(["b", "c", "a"]);
  });

  it("agrees with a full sort for random arrivals", () => {
    const messages = new Map<string, Message>();
    let order: string[] = [];
    for (let index = 0; index < 300; index += 1) {
      const seq = (index * 7919) % 1000;
      const message = makeMessage({ id: `m${index}`, ...(seq % 5 ? { messageSeq: seq + 1 } : {}), timestamp: seq * 10 });
      messages.set(message.id, message);
      order = insertInOrder(order, message.id, messages);
    }
    expect(order).toEqual(sortedOrder(messages));
  });

  const fullSort = (messages: ReadonlyMap<string, Message>) => [...messages.values()].sort(compareMessages).map((message) => message.id);

  it("sorts a history given oldest first, newest first or shuffled alike", () => {
    const records = Array.from({ length: 40 }, (_, index) => makeMessage({ id: `m${index}`, messageSeq: index + 1, timestamp: index }));
    const shuffled = records.map((_, index) => records[(index * 17) % records.length] as Message);
    const expected = records.map((record) => record.id);
    for (const list of [records, [...records].reverse(), shuffled]) expect(sortedOrder(map(...list))).toEqual(expected);
  });

  // Pages land above, below, inside and over what is loaded; records already loaded may come
  // back with another timestamp. The merge must give exactly what sorting everything gives.
  it("merges pages into a sorted order exactly as a full sort would", () => {
    let seed = 7;
    const random = (limit: number) => {
      seed = (seed * 1_103_515_245 + 12_345) % 2 ** 31;
      return seed % limit;
    };
    const record = (seq: number) => makeMessage({ id: `m${seq}`, messageSeq: seq, timestamp: seq * 1000 + random(3) });
    for (let round = 0; round < 200; round += 1) {
      const previous = new Map<string, Message>();
      for (let count = random(30); count > 0; count -= 1) {
        const message = record(random(200) + 1);
        previous.set(message.id, message);
      }
      const page: Message[] = [];
      const start = random(220) + 1;
      for (let count = random(12); count > 0; count -= 1) page.push(record(random(4) === 0 ? random(200) + 1 : start + count));
      const merged = new Map(previous);
      for (const message of page) merged.set(message.id, message);
      const order = mergeIntoOrder(fullSort(previous), previous, merged, page.map((message) => message.id));
      expect(order).toEqual(fullSort(merged));
    }
  });

  it("moves a reloaded record whose time changed, and leaves the order alone for an empty page", () => {
    const previous = map(makeMessage({ id: "a", timestamp: 1 }), makeMessage({ id: "b", timestamp: 2 }), makeMessage({ id: "c", timestamp: 3 }));
    const merged = new Map(previous).set("a", makeMessage({ id: "a", timestamp: 9 }));
    expect(mergeIntoOrder(["a", "b", "c"], previous, merged, ["a"])).toEqual(["b", "c", "a"]);
    const order = ["a", "b", "c"];
    expect(mergeIntoOrder(order, previous, previous, [])).toBe(order);
  });
});
