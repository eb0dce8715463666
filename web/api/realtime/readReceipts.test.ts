import { describe, expect, it } from "vitest";
import { isNewerReadReceipt, normaliseReadReceipt, queueReadReceipt, type ReadReceipt } from "./readReceipts";

describe("normaliseReadReceipt", () => {
  it.each([
    { input: 1700, expected: { timestamp: 1700 } },
    { input: { timestamp: 1700, lastReadSeq: 12 }, expected: { timestamp: 1700, lastReadSeq: 12 } },
    { input: { lastReadSeq: 12 }, expected: { timestamp: 5000, lastReadSeq: 12 } },
    { input: {}, expected: { timestamp: 5000 } },
    { input: { timestamp: 1700, lastReadSeq: null }, expected: { timestamp: 1700 } },
  ])("$input becomes $expected", ({ input, expected }) => {
    expect(normaliseReadReceipt(input, 5000)).toEqual(expected);
  });
});

describe("isNewerReadReceipt", () => {
  const cases: { name: string; candidate: ReadReceipt; pending?: ReadReceipt; newer: boolean }[] = [
    { name: "nothing pending", candidate: { timestamp: 1 }, newer: true },
    { name: "higher sequence", candidate: { timestamp: 1, lastReadSeq: 13 }, pending: { timestamp: 9, lastReadSeq: 12 }, newer: true },
    { name: "equal sequence, later time", candidate: { timestamp: 9, lastReadSeq: 12 }, pending: { timestamp: 1, lastReadSeq: 12 }, newer: true },
    { name: "equal sequence, earlier time", candidate: { timestamp: 1, lastReadSeq: 12 }, pending: { timestamp: 9, lastReadSeq: 12 }, newer: true },
    { name: "lower sequence, later time", candidate: { timestamp: 9, lastReadSeq: 11 }, pending: { timestamp: 1, lastReadSeq: 12 }, newer: false },
    { name: "only the candidate has a sequence", candidate: { timestamp: 1, lastReadSeq: 3 }, pending: { timestamp: 9 }, newer: true },
    { name: "only the pending has a sequence", candidate: { timestamp: 99 }, pending: { timestamp: 1, lastReadSeq: 12 }, newer: false },
    { name: "neither, later time", candidate: { timestamp: 9 }, pending: { timestamp: 1 }, newer: true },
    { name: "neither, same time", candidate: { timestamp: 5 }, pending: { timestamp: 5 }, newer: true },
    { name: "neither, earlier time", candidate: { timestamp: 1 }, pending: { timestamp: 9 }, newer: false },
  ];
  it.each(cases)("$name -> $newer", ({ candidate, pending, newer }) => {
    expect(isNewerReadReceipt(candidate, pending)).toBe(newer);
  });
});

describe("queueReadReceipt", () => {
  it("keeps a sequence receipt against a later time-only receipt, per channel", () => {
    const pending = new Map<string, ReadReceipt>();
    expect(queueReadReceipt(pending, "c1", { timestamp: 100, lastReadSeq: 12 })).toBe(true);
    expect(queueReadReceipt(pending, "c1", { timestamp: 200 })).toBe(false);
    expect(queueReadReceipt(pending, "c2", { timestamp: 50 })).toBe(true);
    expect(Object.fromEntries(pending)).toEqual({
      c1: { timestamp: 100, lastReadSeq: 12 },
      c2: { timestamp: 50 },
    });
  });

  it("gives the same result in either order when sequence numbers differ", () => {
    const receipts: ReadReceipt[] = [
      { timestamp: 10, lastReadSeq: 5 },
      { timestamp: 20 },
      { timestamp: 30, lastReadSeq: 9 },
      { timestamp: 40, lastReadSeq: 7 },
    ];
    const forward = new Map<string, ReadReceipt>();
    const backward = new Map<string, ReadReceipt>();
    for (const receipt of receipts) queueReadReceipt(forward, "c", receipt);
    for (const receipt of [...receipts].reverse()) queueReadReceipt(backward, "c", receipt);
    expect(forward.get("c")).toEqual({ timestamp: 30, lastReadSeq: 9 });
    expect(backward.get("c")).toEqual(forward.get("c"));
  });
});
