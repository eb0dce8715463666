import { createStore, type StoreApi } from "zustand/vanilla";
import type { MessageOperationEndpoints } from "../../api/chat/messageOperations";

export interface BookmarkState {
  channelId: string | null;
  ids: ReadonlySet<string>;
  error: string | null;
}

const EMPTY: ReadonlySet<string> = new Set();
const initial: BookmarkState = { channelId: null, ids: EMPTY, error: null };

type BookmarkApi = Pick<MessageOperationEndpoints, "fetchChannelBookmarks" | "fetchAllBookmarks" | "addBookmark" | "deleteBookmark">;

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

function withId(ids: ReadonlySet<string>, id: string, present: boolean): ReadonlySet<string> {
  if (ids.has(id) === present) return ids;
  const next = new Set(ids);
  if (present) next.add(id);
  else next.delete(id);
  return next;
}

/**
 * The open channel's bookmarked message ids. A toggle shows at once; its requests run
 * after any earlier toggle of the same message has finished, so a quick add-then-remove
 * finds the bookmark it must delete.
 */
export class BookmarkStore {
  readonly state: StoreApi<BookmarkState> = createStore<BookmarkState>(() => initial);
  private generation = 0;
  private readonly queues = new Map<string, Promise<void>>();

  constructor(
    private readonly api: BookmarkApi,
    private readonly log: Pick<Console, "error"> = console,
  ) {}

  get snapshot(): BookmarkState {
    return this.state.getState();
  }

  async load(channelId: string, token: string): Promise<void> {
    const generation = ++this.generation;
    this.state.setState({ channelId, ids: EMPTY, error: null });
    try {
      const ids = await this.api.fetchChannelBookmarks({ token, channelId });
      if (generation === this.generation) this.state.setState({ ids: new Set(ids) });
    } catch (error) {
      if (generation !== this.generation) return;
      this.log.error("Failed to load bookmarks:", error);
      this.state.setState({ error: messageOf(error, "Failed to load bookmarks") });
    }
  }

  clear(): void {
    this.generation++;
    this.state.setState(initial);
  }

  toggle(messageId: string, token: string): Promise<void> {
    const channelId = this.snapshot.channelId;
    if (!channelId) return Promise.resolve();
    const wasBookmarked = this.snapshot.ids.has(messageId);
    this.state.setState({ ids: withId(this.snapshot.ids, messageId, !wasBookmarked) });
    const previous = this.queues.get(messageId) ?? Promise.resolve();
    const run = previous.then(async () => {
      try {
        if (wasBookmarked) await this.remove(channelId, messageId, token);
        else await this.api.addBookmark({ token, channelId, messageId });
      } catch (error) {
        this.log.error("Failed to toggle bookmark:", error);
        if (this.snapshot.channelId === channelId) {
          this.state.setState({
            ids: withId(this.snapshot.ids, messageId, wasBookmarked),
            error: messageOf(error, "Failed to toggle bookmark"),
          });
        }
      }
    });
    this.queues.set(messageId, run);
    void run.finally(() => {
      if (this.queues.get(messageId) === run) this.queues.delete(messageId);
    });
    return run;
  }

  private async remove(channelId: string, messageId: string, token: string): Promise<void> {
    const bookmarks = await this.api.fetchAllBookmarks(token);
    const entry = bookmarks.find((b) => String(b.channel_id) === channelId && String(b.message_id) === messageId);
    const bookmarkId = entry?.bookmark_id;
    if (typeof bookmarkId !== "string" && typeof bookmarkId !== "number") return;
    await this.api.deleteBookmark({ token, bookmarkId: String(bookmarkId) });
  }
}
