import { createStore, type StoreApi } from "zustand/vanilla";
import type { SearchEndpoints, SearchResult } from "../api/chat/search";
import { failureMessage, isUnauthorized } from "../api/request";

export type PaletteMode = "switch" | "messages";
export type SearchStatus = "idle" | "loading" | "more" | "ready" | "error";

export interface MessageSearch {
  /** The query these results answer. */
  query: string;
  results: SearchResult[];
  nextCursor: string | null;
  status: SearchStatus;
  error: string | null;
}

export interface PaletteState {
  /** The workspace whose results these are. */
  scope: string | null;
  query: string;
  mode: PaletteMode;
  /** The highlighted entry. */
  active: number;
  search: MessageSearch;
}

export interface PaletteStoreDeps {
  api: Pick<SearchEndpoints, "searchWorkspace">;
  getToken(): string | null;
  onSessionInvalid(): void;
  debounceMs?: number;
  pageSize?: number;
  setTimer?(callback: () => void, ms: number): ReturnType<typeof setTimeout>;
  clearTimer?(timer: ReturnType<typeof setTimeout>): void;
  log?: Pick<Console, "warn">;
}

export const SEARCH_DEBOUNCE_MS = 250;
export const SEARCH_PAGE_SIZE = 20;

const noSearch: MessageSearch = { query: "", results: [], nextCursor: null, status: "idle", error: null };

function isAbort(error: unknown): boolean {
  return error instanceof DOMException && error.name === "AbortError";
}

/**
 * The palette's state and its message search. Each request is numbered; an answer
 * that is not the latest one's (the query changed, the palette closed, another
 * workspace opened) is dropped, so results never land under the wrong query or in
 * the wrong workspace.
 */
export class PaletteStore {
  readonly state: StoreApi<PaletteState>;
  private readonly deps: PaletteStoreDeps;
  private readonly debounceMs: number;
  private readonly pageSize: number;
  private readonly setTimer: NonNullable<PaletteStoreDeps["setTimer"]>;
  private readonly clearTimer: NonNullable<PaletteStoreDeps["clearTimer"]>;
  private timer: ReturnType<typeof setTimeout> | null = null;
  private serial = 0;
  private controller: AbortController | null = null;

  constructor(deps: PaletteStoreDeps) {
    this.deps = deps;
    this.debounceMs = deps.debounceMs ?? SEARCH_DEBOUNCE_MS;
    this.pageSize = deps.pageSize ?? SEARCH_PAGE_SIZE;
    this.setTimer = deps.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
    this.clearTimer = deps.clearTimer ?? ((timer) => clearTimeout(timer));
    this.state = createStore<PaletteState>(() => ({ scope: null, query: "", mode: "switch", active: 0, search: noSearch }));
  }

  get snapshot(): PaletteState {
    return this.state.getState();
  }

  /** The palette now serves this workspace; whatever belonged to another is forgotten. */
  bindWorkspace(orgId: string | null): void {
    if (this.snapshot.scope === orgId) return;
    this.retire();
    this.state.setState({ scope: orgId, query: "", mode: "switch", active: 0, search: noSearch });
  }

  /** Back to an empty palette in the same workspace; running requests are dropped. */
  reset(): void {
    this.retire();
    this.state.setState({ query: "", mode: "switch", active: 0, search: noSearch });
  }

  setQuery(query: string): void {
    this.state.setState({ query, active: 0 });
    if (this.snapshot.mode !== "messages") return;
    if (!query.trim()) {
      this.retire();
      this.state.setState({ mode: "switch", search: noSearch });
      return;
    }
    this.cancelTimer();
    this.timer = this.setTimer(() => {
      this.timer = null;
      void this.run(this.snapshot.query.trim(), null);
    }, this.debounceMs);
  }

  /** Lists the messages that match the typed query, at once. */
  searchMessages(): void {
    const query = this.snapshot.query.trim();
    if (!query) return;
    this.cancelTimer();
    this.state.setState({ mode: "messages", active: 0 });
    void this.run(query, null);
  }

  /** The next page of the listed results, when there is one and nothing is loading. */
  loadMore(): void {
    const { mode, search } = this.snapshot;
    // After a failed page the reader may ask again; the cursor is still the last good one.
    if (mode !== "messages" || (search.status !== "ready" && search.status !== "error") || !search.nextCursor) return;
    void this.run(search.query, search.nextCursor);
  }

  setActive(index: number): void {
    if (index !== this.snapshot.active) this.state.setState({ active: index });
  }

  /** Arrow keys: one step, wrapping at either end of the `count` entries. */
  move(step: 1 | -1, count: number): void {
    if (count <= 0) return;
    const current = Math.min(this.snapshot.active, count - 1);
    this.setActive((current + step + count) % count);
  }

  private cancelTimer(): void {
    if (this.timer !== null) this.clearTimer(this.timer);
    this.timer = null;
  }

  /** Cancels the wait and the request in flight, and makes any answer still coming stale. */
  private retire(): void {
    this.cancelTimer();
    this.serial += 1;
    this.controller?.abort();
    this.controller = null;
  }

  private async run(query: string, cursor: string | null): Promise<void> {
    this.retire();
    const serial = this.serial;
    const token = this.deps.getToken();
    if (!token) return;
    const controller = new AbortController();
    this.controller = controller;
    const previous = this.snapshot.search;
    this.state.setState({
      search: cursor
        ? { ...previous, status: "more", error: null }
        : { query, results: previous.query === query ? previous.results : [], nextCursor: null, status: "loading", error: null },
    });
    try {
      const page = await this.deps.api.searchWorkspace({ token, q: query, limit: this.pageSize, cursor, signal: controller.signal });
      if (serial !== this.serial) return;
      this.controller = null;
      const results = cursor ? appendNew(this.snapshot.search.results, page.results) : page.results;
      this.state.setState({ search: { query, results, nextCursor: page.nextCursor, status: "ready", error: null } });
    } catch (error) {
      if (serial !== this.serial || isAbort(error)) return;
      this.controller = null;
      if (isUnauthorized(error)) {
        this.deps.onSessionInvalid();
        return;
      }
      (this.deps.log ?? console).warn("[Search] Search failed:", error);
      this.state.setState({ search: { ...this.snapshot.search, query, status: "error", error: failureMessage(error, "Failed to search") } });
    }
  }
}

/** A later page repeats nothing already listed (the index may shift between pages). */
function appendNew(listed: readonly SearchResult[], page: readonly SearchResult[]): SearchResult[] {
  const seen = new Set(listed.map((result) => `${result.kind}:${result.id}`));
  return [...listed, ...page.filter((result) => !seen.has(`${result.kind}:${result.id}`))];
}
