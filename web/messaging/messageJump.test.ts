import { describe, expect, it } from "vitest";
import type { WireMessage } from "../api/chat/messages";
import { CorvaneApiError } from "../api/request";
import { centringStep, fillGap, gapBeforeId, loadAroundMessage, narrowedGap, type HistoryGap } from "./messageJump";
import { createTestStore } from "./testApi";
import { makeMessage } from "./testMessages";

const T0 = Date.parse("2025-06-01T00:00:00Z");
const wireOf = (seq: number): WireMessage => ({ id: `m${seq}`, message_seq: seq, text: `<p>${seq}</p>`, user_id: "u1", timestamp: T0 + seq * 60_000 });

/** A channel of messages numbered 1..count, paged like the service pages them. */
function serviceChannel(count: number) {
  const harness = createTestStore();
  const all = Array.from({ length: count }, (_, index) => wireOf(index + 1));
  const seqOf = (id: string) => Number(id.slice(1));
  harness.api.fetchOlderChannelMessages.mockImplementation(async (args: { beforeSeq?: number | null; beforeId?: string | null; limit?: number }) => {
    const limit = args.limit ?? 50;
    let before = args.beforeSeq ?? Number.MAX_SAFE_INTEGER;
    if (args.beforeId) {
      if (!all.some((message) => message.id === args.beforeId)) throw new CorvaneApiError("Message not found", 404, null);
      before = seqOf(args.beforeId);
    }
    const older = all.filter((message) => Number(message.message_seq) < before);
    const messages = older.slice(-limit);
    return { messages, hasMore: older.length > limit, oldestSeq: messages[0] ? Number(messages[0].message_seq) : null };
  });
  harness.api.fetchChannelMessagesAfterSeq.mockImplementation(async (args: { afterSeq: number; limit?: number }) => ({
    messages: all.filter((message) => Number(message.message_seq) > args.afterSeq).slice(0, args.limit ?? 100),
  }));
  return harness;
}

async function openLatest(harness: ReturnType<typeof serviceChannel>, count: number, shown: number) {
  harness.api.fetchChannelBootstrap.mockResolvedValueOnce({
    messages: Array.from({ length: shown }, (_, index) => wireOf(count - shown + 1 + index)),
    hasMore: true,
    latestSeq: count,
    oldestSeq: count - shown + 1,
  });
  await harness.store.bootstrap("c1", "tok", "me");
}

const seqs = (harness: ReturnType<typeof serviceChannel>) => harness.order().map((id) => Number(id.slice(1)));

describe("jumping to a message that is not loaded", () => {
  it("loads the page before it and the page that starts with it, and leaves a gap below the newer history", async () => {
    const harness = serviceChannel(1000);
    await openLatest(harness, 1000, 50);
    const result = await loadAroundMessage(harness.store, harness.api, "c1", "tok", "m300");
    expect(result).toEqual({ kind: "loaded", gap: { afterSeq: 399, untilSeq: 951 } });
    expect(seqs(harness)).toEqual([...range(250, 399), ...range(951, 1000)]);
    expect(harness.store.snapshot.hasMoreMessages).toBe(true);

    // Reading down closes the gap page by page, without a repeat or a hole.
    let gap: HistoryGap | null = (result as { gap: HistoryGap }).gap;
    while (gap) {
      const next = await fillGap(harness.store, "c1", "tok", gap);
      if (next === "failed") throw new Error("fill failed");
      gap = next;
    }
    expect(seqs(harness)).toEqual(range(250, 1000));
  });

  it("fills from the newer side downwards for a reader there, a page next to them at a time", async () => {
    const harness = serviceChannel(1000);
    await openLatest(harness, 1000, 50);
    const result = await loadAroundMessage(harness.store, harness.api, "c1", "tok", "m300");
    let gap: HistoryGap | null = { ...(result as { gap: HistoryGap }).gap, side: "newer" };
    const first = await fillGap(harness.store, "c1", "tok", gap);
    expect(first).toEqual({ afterSeq: 399, untilSeq: 851, side: "newer" });
    expect(seqs(harness)).toEqual([...range(250, 399), ...range(851, 1000)]);
    gap = first as HistoryGap;
    while (gap) {
      const next = await fillGap(harness.store, "c1", "tok", gap);
      if (next === "failed") throw new Error("fill failed");
      gap = next;
    }
    expect(seqs(harness)).toEqual(range(250, 1000));
  });

  it("starts from the message itself when it opens the channel's history", async () => {
    const harness = serviceChannel(500);
    await openLatest(harness, 500, 50);
    const result = await loadAroundMessage(harness.store, harness.api, "c1", "tok", "m1");
    expect(result).toEqual({ kind: "loaded", gap: { afterSeq: 101, untilSeq: 451 } });
    expect(seqs(harness).slice(0, 3)).toEqual([1, 2, 3]);
    expect(harness.store.snapshot.hasMoreMessages).toBe(false);
  });

  it("needs no gap when the page reaches the loaded history, and reports a message the channel does not have", async () => {
    const harness = serviceChannel(300);
    await openLatest(harness, 300, 50);
    expect(await loadAroundMessage(harness.store, harness.api, "c1", "tok", "m200")).toEqual({ kind: "loaded", gap: null });
    expect(seqs(harness)).toEqual(range(150, 300));
    expect(await loadAroundMessage(harness.store, harness.api, "c1", "tok", "nope")).toEqual({ kind: "missing" });
  });
});

describe("history gaps", () => {
  it("is drawn above the first message past its lower edge", () => {
    const messages = [makeMessage({ id: "a", messageSeq: 10 }), makeMessage({ id: "b", messageSeq: 11 }), makeMessage({ id: "c", messageSeq: 90 })];
    expect(gapBeforeId(messages, { afterSeq: 11, untilSeq: 90 })).toBe("c");
    expect(gapBeforeId(messages, null)).toBeNull();
  });

  it.each([
    [{ afterSeq: 10, untilSeq: 90 }, 50, { afterSeq: 50, untilSeq: 90 }],
    [{ afterSeq: 10, untilSeq: 90 }, 89, null],
    [{ afterSeq: 10, untilSeq: 90 }, 120, null],
    [{ afterSeq: 10, untilSeq: 90 }, 10, { afterSeq: 10, untilSeq: 90 }],
  ])("narrows %o to %o after reaching %i", (gap, reached, expected) => {
    expect(narrowedGap(gap, reached as number)).toEqual(expected);
  });
});

function range(from: number, to: number): number[] {
  return Array.from({ length: to - from + 1 }, (_, index) => from + index);
}

describe("keeping a jumped-to message centred while rows around it settle", () => {
  it.each([
    ["in place", 2267, 2267.4, "centred"],
    ["moved by rows measured above it", 2267, 2183, "recentre"],
    ["moved the other way", 2183, 2267, "recentre"],
    ["left by the reader scrolling half a screen", 2267, 2267 - 450, "left"],
    ["left by the reader scrolling far away", 2267, 0, "left"],
  ] as const)("%s", (_case, wanted, scrollTop, step) => {
    expect(centringStep(wanted, scrollTop, 900)).toBe(step);
  });
});
