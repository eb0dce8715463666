import { describe, expect, it } from "vitest";
import { compareMessages, insertInOrder, sortedOrder } from "./messageOrder";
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
});
