import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { SearchPage, WorkspaceSearchArgs } from "../api/chat/search";
import { CorvaneApiError } from "../api/request";
import { PaletteStore, SEARCH_DEBOUNCE_MS } from "./paletteStore";
import { searchResult } from "./testFixtures";

interface Call {
  args: WorkspaceSearchArgs;
  resolve(page: SearchPage): void;
  reject(error: unknown): void;
}

function setUp(token: string | null = "tok") {
  const calls: Call[] = [];
  const searchWorkspace = vi.fn(
    (args: WorkspaceSearchArgs) =>
      new Promise<SearchPage>((resolve, reject) => {
        calls.push({ args, resolve, reject });
      }),
  );
  const onSessionInvalid = vi.fn();
  const store = new PaletteStore({ api: { searchWorkspace }, getToken: () => token, onSessionInvalid, log: { warn: () => {} } });
  return { store, calls, searchWorkspace, onSessionInvalid };
}

const page = (ids: string[], nextCursor: string | null = null): SearchPage => ({ results: ids.map((id) => searchResult(id)), nextCursor });
const ids = (store: PaletteStore) => store.snapshot.search.results.map((result) => result.id);
const settle = () => new Promise<void>((resolve) => queueMicrotask(resolve)).then(() => undefined);

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the palette's message search", () => {
  it("asks nothing while the switcher is shown, then searches the trimmed query at once", async () => {
    const { store, calls } = setUp();
    store.setQuery("  budget ");
    vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS * 4);
    expect(calls).toHaveLength(0);

    store.searchMessages();
    expect(store.snapshot.mode).toBe("messages");
    expect(store.snapshot.search.status).toBe("loading");
    expect(calls.map((call) => [call.args.q, call.args.token, call.args.limit, call.args.cursor])).toEqual([["budget", "tok", 20, null]]);
    calls[0]?.resolve(page(["m1", "m2"], "next"));
    await settle();
    expect(store.snapshot.search).toMatchObject({ query: "budget", status: "ready", nextCursor: "next" });
    expect(ids(store)).toEqual(["m1", "m2"]);
  });

  it("waits for typing to pause before searching again, with the last text", async () => {
    const { store, calls } = setUp();
    store.setQuery("bud");
    store.searchMessages();
    store.setQuery("budg");
    vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS - 1);
    store.setQuery("budget");
    vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS - 1);
    expect(calls.map((call) => call.args.q)).toEqual(["bud"]);
    vi.advanceTimersByTime(1);
    expect(calls.map((call) => call.args.q)).toEqual(["bud", "budget"]);
    expect(calls[0]?.args.signal?.aborted).toBe(true);
  });

  it("drops an answer that arrives after a newer search started", async () => {
    const { store, calls } = setUp();
    store.setQuery("old");
    store.searchMessages();
    store.setQuery("new");
    vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS);
    calls[1]?.resolve(page(["fresh"]));
    await settle();
    calls[0]?.resolve(page(["stale"]));
    await settle();
    expect(store.snapshot.search.query).toBe("new");
    expect(ids(store)).toEqual(["fresh"]);
  });

  it("clearing the field goes back to the switcher and forgets the results", async () => {
    const { store, calls } = setUp();
    store.setQuery("deploy");
    store.searchMessages();
    store.setQuery("");
    calls[0]?.resolve(page(["late"]));
    await settle();
    expect(store.snapshot.mode).toBe("switch");
    expect(store.snapshot.search.results).toEqual([]);
    vi.advanceTimersByTime(SEARCH_DEBOUNCE_MS * 2);
    expect(calls).toHaveLength(1);
  });

  it("pages with the cursor, appends without repeating, and stops at the last page", async () => {
    const { store, calls } = setUp();
    store.setQuery("deploy");
    store.searchMessages();
    store.loadMore();
    expect(calls).toHaveLength(1);
    calls[0]?.resolve(page(["a", "b"], "c1"));
    await settle();

    store.loadMore();
    store.loadMore();
    expect(calls).toHaveLength(2);
    expect(calls[1]?.args).toMatchObject({ q: "deploy", cursor: "c1" });
    expect(store.snapshot.search.status).toBe("more");
    calls[1]?.resolve(page(["b", "c"], null));
    await settle();
    expect(ids(store)).toEqual(["a", "b", "c"]);

    store.loadMore();
    expect(calls).toHaveLength(2);
  });

  it("forgets results of another workspace and drops its answers", async () => {
    const { store, calls } = setUp();
    store.bindWorkspace("org-a");
    store.setQuery("budget");
    store.searchMessages();
    calls[0]?.resolve(page(["a1"], "more"));
    await settle();
    store.loadMore();

    store.bindWorkspace("org-b");
    calls[1]?.resolve(page(["a2"]));
    await settle();
    expect(store.snapshot).toMatchObject({ scope: "org-b", query: "", mode: "switch" });
    expect(store.snapshot.search.results).toEqual([]);

    store.bindWorkspace("org-b");
    expect(store.snapshot.scope).toBe("org-b");
  });

  it("ends the session on 401 and shows other failures with their text", async () => {
    const { store, calls, onSessionInvalid } = setUp();
    store.setQuery("x");
    store.searchMessages();
    calls[0]?.reject(new CorvaneApiError("Unauthorized", 401, null));
    await settle();
    expect(onSessionInvalid).toHaveBeenCalledTimes(1);

    store.searchMessages();
    calls[1]?.reject(new CorvaneApiError("q must be at most 500 characters", 400, null));
    await settle();
    expect(onSessionInvalid).toHaveBeenCalledTimes(1);
    expect(store.snapshot.search).toMatchObject({ status: "error", error: "q must be at most 500 characters" });
  });

  it("sends nothing without a token", () => {
    const { store, calls } = setUp(null);
    store.setQuery("x");
    store.searchMessages();
    expect(calls).toHaveLength(0);
  });

  it("moves the highlight with wrapping at both ends", () => {
    const { store } = setUp();
    store.move(-1, 3);
    expect(store.snapshot.active).toBe(2);
    store.move(1, 3);
    expect(store.snapshot.active).toBe(0);
    store.move(1, 3);
    expect(store.snapshot.active).toBe(1);
    store.setQuery("a");
    expect(store.snapshot.active).toBe(0);
  });
});
