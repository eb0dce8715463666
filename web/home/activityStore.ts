import { createStore, type StoreApi } from "zustand/vanilla";
import type { ActivityEndpoints } from "../api/chat/activity";
import { normaliseActivityEntry, type ActivityEntry } from "./activityEntry";
import { ACTIVITY_PAGE_SIZE, appendPage, unreadIdsOf, type ActivityFilter } from "./activityFeed";

export interface ActivityState {
  entries: ActivityEntry[];
  cursor: string | null;
  hasMore: boolean;
  filter: ActivityFilter;
  loading: boolean;
  loadingMore: boolean;
  error: string | null;
}

export interface ActivityStore extends StoreApi<ActivityState> {
  loadFirst(): Promise<void>;
  loadNext(): Promise<void>;
  setFilter(filter: ActivityFilter): void;
}

export interface ActivityStoreOptions {
  api: Pick<ActivityEndpoints, "fetchActivity" | "markActivityRead">;
  token: string | null;
  now?: () => Date;
  warn?: (message: string, error: unknown) => void;
}

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

/** The feed of one open Activity view: pages, the filter and the read marks it sends. */
export function createActivityStore({ api, token, now = () => new Date(), warn }: ActivityStoreOptions): ActivityStore {
  const store = createStore<ActivityState>(() => ({
    entries: [],
    cursor: null,
    hasMore: false,
    filter: "All",
    loading: Boolean(token),
    loadingMore: false,
    error: null,
  }));
  const logWarning = warn ?? ((message: string, error: unknown) => console.warn(message, error));
  // A Refresh while a page is out makes that page's answer stale.
  let generation = 0;

  const normalise = (raw: unknown[]): ActivityEntry[] => {
    const at = now();
    return raw.map((value) => normaliseActivityEntry(value, at)).filter((entry): entry is ActivityEntry => entry !== null);
  };

  // Read state is the service's: the loaded entries keep their flag until the next load.
  const markRead = (page: ActivityEntry[]) => {
    const ids = unreadIdsOf(page);
    if (ids.length === 0 || !token) return;
    api.markActivityRead({ token, ids }).catch((error: unknown) => logWarning("[ActivityView] Failed to mark activity read:", error));
  };

  return Object.assign(store, {
    async loadFirst() {
      const mine = ++generation;
      if (!token) {
        store.setState({ entries: [], cursor: null, hasMore: false, loading: false, loadingMore: false });
        return;
      }
      store.setState({ loading: true, loadingMore: false, error: null });
      try {
        const page = await api.fetchActivity({ token, limit: ACTIVITY_PAGE_SIZE });
        if (mine !== generation) return;
        const entries = appendPage([], normalise(page.activity));
        store.setState({ entries, cursor: page.next_cursor, hasMore: page.has_more, loading: false });
        markRead(entries);
      } catch (error) {
        if (mine !== generation) return;
        store.setState({
          entries: [],
          cursor: null,
          hasMore: false,
          loading: false,
          error: messageOf(error, "Failed to load activity"),
        });
      }
    },

    async loadNext() {
      const { cursor, hasMore, loading, loadingMore } = store.getState();
      if (!token || !cursor || !hasMore || loading || loadingMore) return;
      const mine = generation;
      store.setState({ loadingMore: true, error: null });
      try {
        const page = await api.fetchActivity({ token, limit: ACTIVITY_PAGE_SIZE, before: cursor });
        if (mine !== generation) return;
        const fresh = normalise(page.activity);
        store.setState((state) => ({
          entries: appendPage(state.entries, fresh),
          cursor: page.next_cursor,
          hasMore: page.has_more,
          loadingMore: false,
        }));
        markRead(fresh);
      } catch (error) {
        if (mine !== generation) return;
        store.setState({ loadingMore: false, error: messageOf(error, "Failed to load more activity") });
      }
    },

    setFilter(filter: ActivityFilter) {
      store.setState({ filter });
    },
  });
}
