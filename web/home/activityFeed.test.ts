import { describe, expect, it, vi } from "vitest";
import { normaliseActivityEntry, type ActivityEntry } from "./activityEntry";
import { appendPage, unreadIdsOf } from "./activityFeed";
import { activityTimeLabel } from "./activityTime";
import { createActivityStore } from "./activityStore";

// A Tuesday afternoon, local time.
const NOW = new Date(2026, 2, 10, 15, 0, 0);
const ago = (ms: number) => NOW.getTime() - ms;
const MIN = 60_000;
const DAY = 24 * 60 * MIN;

describe("activity time labels", () => {
  it.each([
    ["absent", 0, "Recently"],
    ["not a date", 1e20, "Recently"],
    ["59 seconds ago", ago(59_000), "Just now"],
    ["59 seconds ago, in seconds", Math.floor(ago(59_000) / 1000), "Just now"],
    ["5 minutes ago", ago(5 * MIN), "5m ago"],
    ["5 minutes ago, in seconds", ago(5 * MIN) / 1000, "5m ago"],
    ["yesterday evening", new Date(2026, 2, 9, 22, 0).getTime(), "Yesterday"],
    ["3 days ago", ago(3 * DAY), "Saturday"],
    ["8 days ago", ago(8 * DAY), "Mar 2"],
  ])("%s", (_name, value, expected) => {
    const label = activityTimeLabel(value, NOW);
    if (expected === "Saturday" || expected === "Mar 2") {
      // Weekday and month names follow the system's locale.
      const date = new Date(value);
      const local =
        expected === "Saturday" ? date.toLocaleDateString(undefined, { weekday: "long" }) : date.toLocaleDateString(undefined, { month: "short", day: "numeric" });
      expect(label).toBe(local);
    } else {
      expect(label).toBe(expected);
    }
  });

  it("shows the time of day for earlier today, the same for seconds and milliseconds", () => {
    const earlier = new Date(2026, 2, 10, 9, 5).getTime();
    const label = activityTimeLabel(earlier, NOW);
    expect(label).toMatch(/9.05/);
    expect(activityTimeLabel(earlier / 1000, NOW)).toBe(label);
  });
});

describe("activity entry normalisation", () => {
  const base = { id: "a1", kind: "mention" };
  it.each<[string, Record<string, unknown>, Partial<ActivityEntry>]>([
    ["snake case fields", { ...base, channel_id: "c1", channel_name: "general", is_dm: true, message_id: "m1", actor_user_id: "u1" }, { channelId: "c1", channelName: "general", isDm: true, messageId: "m1", actorUserId: "u1" }],
    ["camel case wins", { ...base, channelId: "camel", channel_id: "snake" }, { channelId: "camel" }],
    ["null camel case falls through", { ...base, channelId: null, channel_id: "snake" }, { channelId: "snake" }],
    ["defaults", base, { sourceType: "message", sourceId: "a1", channelId: "", actorUserId: "unknown", messageId: null, unread: false, occurredAt: 0, timeLabel: "Recently" }],
    ["empty camel case name falls through", { ...base, actorName: "  ", actor_name: " Grace Hopper " }, { actorName: "Grace Hopper" }],
    ["e-mail before @", { ...base, actor_email: "grace@demo.test" }, { actorName: "grace" }],
    ["someone", { ...base, actor_email: "" }, { actorName: "Someone" }],
    ["empty camel case preview falls through", { ...base, previewText: "", preview_text: "<p>hi</p>" }, { previewText: "<p>hi</p>" }],
    ["no preview", base, { previewText: "Activity unavailable." }],
  ])("%s", (_name, raw, expected) => {
    expect(normaliseActivityEntry(raw, NOW)).toMatchObject(expected);
  });

  it("drops entries without an id or a known kind", () => {
    expect(normaliseActivityEntry({ kind: "mention" })).toBeNull();
    expect(normaliseActivityEntry({ id: "x", kind: "poke" })).toBeNull();
    expect(normaliseActivityEntry("x")).toBeNull();
  });
});

function entry(id: string, unread = false, kind: ActivityEntry["kind"] = "mention"): ActivityEntry {
  const normalised = normaliseActivityEntry({ id, kind, unread }, NOW);
  if (!normalised) throw new Error("bad fixture");
  return normalised;
}

describe("pages", () => {
  it("appends a page without entries already loaded, in the order received", () => {
    const merged = appendPage([entry("a"), entry("b")], [entry("b"), entry("c"), entry("a"), entry("d"), entry("c")]);
    expect(merged.map((e) => e.id)).toEqual(["a", "b", "c", "d"]);
  });

  it("marks read the unread ids, trimmed, without empty ones", () => {
    expect(unreadIdsOf([entry(" a ", true), entry("b"), entry("c", true), entry("  ", true)])).toEqual(["a", "c"]);
    expect(unreadIdsOf([entry("b")])).toEqual([]);
  });
});

describe("activity store", () => {
  const page = (ids: [string, boolean][], cursor: string | null) => ({
    activity: ids.map(([id, unread]) => ({ id, kind: "mention", unread })),
    next_cursor: cursor,
    has_more: cursor !== null,
  });

  it("loads pages, sends only unread ids once per page and keeps the flags", async () => {
    const fetchActivity = vi
      .fn()
      .mockResolvedValueOnce(page([["a", true], ["b", false]], "c1"))
      .mockResolvedValueOnce(page([["b", false], ["c", false]], null));
    const markActivityRead = vi.fn().mockResolvedValue(undefined);
    const store = createActivityStore({ api: { fetchActivity, markActivityRead }, token: "t", now: () => NOW });
    await store.loadFirst();
    expect(fetchActivity).toHaveBeenLastCalledWith({ token: "t", limit: 30 });
    expect(markActivityRead).toHaveBeenCalledTimes(1);
    expect(markActivityRead).toHaveBeenCalledWith({ token: "t", ids: ["a"] });
    await store.loadNext();
    expect(fetchActivity).toHaveBeenLastCalledWith({ token: "t", limit: 30, before: "c1" });
    // The second page has nothing unread: no call.
    expect(markActivityRead).toHaveBeenCalledTimes(1);
    const state = store.getState();
    expect(state.entries.map((e) => [e.id, e.unread])).toEqual([["a", true], ["b", false], ["c", false]]);
    expect(state.hasMore).toBe(false);
    await store.loadNext();
    expect(fetchActivity).toHaveBeenCalledTimes(2);
  });

  it("a failed mark-read only warns; a failed next page keeps what is loaded", async () => {
    const warn = vi.fn();
    const fetchActivity = vi.fn().mockResolvedValueOnce(page([["a", true]], "c1")).mockRejectedValueOnce(new Error("Boom"));
    const markActivityRead = vi.fn().mockRejectedValue(new Error("nope"));
    const store = createActivityStore({ api: { fetchActivity, markActivityRead }, token: "t", now: () => NOW, warn });
    await store.loadFirst();
    await store.loadNext();
    await Promise.resolve();
    expect(warn).toHaveBeenCalledWith("[ActivityView] Failed to mark activity read:", expect.any(Error));
    expect(store.getState()).toMatchObject({ error: "Boom", loadingMore: false, hasMore: true });
    expect(store.getState().entries.map((e) => e.unread)).toEqual([true]);
  });

  it("a failed first page empties the list", async () => {
    const fetchActivity = vi.fn().mockRejectedValue(new Error(""));
    const store = createActivityStore({ api: { fetchActivity, markActivityRead: vi.fn() }, token: "t" });
    await store.loadFirst();
    expect(store.getState()).toMatchObject({ entries: [], loading: false, error: "Failed to load activity" });
  });
});
