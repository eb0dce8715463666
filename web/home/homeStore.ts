import { createStore, type StoreApi } from "zustand/vanilla";

/** A pinned or bookmarked message as the Home view lists it. */
export interface SavedMessage {
  key: string;
  channelId: string;
  channelName: string;
  messageId: string;
  /** Seconds or milliseconds, as a number or text; formatted by formatSavedTime. */
  time: unknown;
  html: string;
  deleted: boolean;
}

type Fields = Record<string, unknown>;

/** Where the Home view reads the member's pins and bookmarks across channels. */
export interface SavedMessagesSource {
  fetchAllBookmarks(token: string): Promise<Fields[]>;
  fetchAllPins(token: string): Promise<Fields[]>;
}

function text(value: unknown): string {
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
}

function savedMessage(raw: Fields, idKey: string, timeKey: string, index: number): SavedMessage {
  return {
    key: text(raw[idKey]) || `${idKey}-${index}`,
    channelId: text(raw.channel_id),
    channelName: text(raw.channel_name),
    messageId: text(raw.message_id),
    time: raw[timeKey],
    html: text(raw.message_text),
    deleted: raw.message_deleted === true,
  };
}

export const normalisePins = (list: Fields[]): SavedMessage[] => list.map((raw, i) => savedMessage(raw, "pin_id", "pinned_at", i));
export const normaliseBookmarks = (list: Fields[]): SavedMessage[] =>
  list.map((raw, i) => savedMessage(raw, "bookmark_id", "created_at", i));

export type HomeTab = "Pins" | "Bookmarks" | "Posts";

export interface HomeState {
  pins: SavedMessage[];
  bookmarks: SavedMessage[];
  loading: boolean;
  error: string | null;
  tab: HomeTab;
}

export interface HomeStore extends StoreApi<HomeState> {
  load(): Promise<void>;
  selectTab(tab: HomeTab): void;
}

/** One opening of the Home view: its saved messages and the selected tab (always "Pins" at first). */
export function createHomeStore(source: SavedMessagesSource, token: string | null): HomeStore {
  const store = createStore<HomeState>(() => ({ pins: [], bookmarks: [], loading: Boolean(token), error: null, tab: "Pins" }));
  return Object.assign(store, {
    async load() {
      if (!token) {
        store.setState({ loading: false });
        return;
      }
      store.setState({ loading: true, error: null });
      try {
        // One after the other: bookmarks, then pins.
        const bookmarks = normaliseBookmarks(await source.fetchAllBookmarks(token));
        const pins = normalisePins(await source.fetchAllPins(token));
        store.setState({ bookmarks, pins, loading: false });
      } catch (error) {
        console.error("Failed to load home data:", error);
        const message = error instanceof Error && error.message ? error.message : "Failed to load data";
        store.setState({ loading: false, error: message });
      }
    },
    selectTab(tab: HomeTab) {
      store.setState({ tab });
    },
  });
}
