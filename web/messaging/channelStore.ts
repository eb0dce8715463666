import { createStore, type StoreApi } from "zustand/vanilla";
import { failureMessage, isCorvaneApiError, isUnauthorized } from "../api/request";
import type { MessageEndpoints, WireMessage } from "../api/chat/messages";
import type { Message, Reaction } from "./messageTypes";
import { highestSeq, insertInOrder, mergeIntoOrder, sortedOrder, withoutId, type MessageMap } from "./messageOrder";
import { normaliseMessage, withCurrentUser } from "./normalise";
import { findOptimisticMatch, keepReactionOrder, type OptimisticProbe } from "./reconcile";
import {
  emptyCacheEntry,
  initialChannelStoreState,
  withEntry,
  type ChannelCacheEntry,
  type ChannelStoreState,
} from "./channelStoreState";

export type ChannelStoreApi = Pick<
  MessageEndpoints,
  "fetchChannelBootstrap" | "fetchOlderChannelMessages" | "fetchChannelMessagesAfterSeq"
>;

export interface ChannelStoreOptions {
  api: ChannelStoreApi;
  cdnBaseUrl: string;
  /** A 401 on any load: the session is over (the store is reset by it). */
  onSessionInvalid(): void;
  log?: Pick<Console, "warn" | "error">;
  now?: () => number;
}

/** How long an answer asked for ahead of an opening may stand in for the opening's own request. */
export const PREFETCH_FRESH_MS = 3_000;

interface Prefetch {
  channelId: string;
  token: string;
  at: number;
  answer: ReturnType<ChannelStoreApi["fetchChannelBootstrap"]>;
}

export const OLDER_PAGE_SIZE = 50;
export const CATCH_UP_PAGE_SIZE = 100;

type Reorder = (order: readonly string[], messages: MessageMap) => readonly string[];
type OrderUpdate = readonly string[] | Reorder;

/**
 * The open channel's messages plus a cache of every channel opened this session.
 * Components subscribe to `state`; every change goes through the operations below.
 */
export class ChannelStore {
  readonly state: StoreApi<ChannelStoreState> = createStore<ChannelStoreState>(initialChannelStoreState);
  private readonly api: ChannelStoreApi;
  private readonly cdnBaseUrl: string;
  private readonly log: Pick<Console, "warn" | "error">;
  private readonly onSessionInvalid: () => void;
  private readonly now: () => number;
  private prefetched: Prefetch | null = null;

  constructor(options: ChannelStoreOptions) {
    this.api = options.api;
    this.cdnBaseUrl = options.cdnBaseUrl;
    this.onSessionInvalid = options.onSessionInvalid;
    this.log = options.log ?? console;
    this.now = options.now ?? Date.now;
  }

  get snapshot(): ChannelStoreState {
    return this.state.getState();
  }

  normalise(wire: WireMessage | { [key: string]: unknown }, userId = this.snapshot.currentUserId): Message {
    return normaliseMessage(wire, userId, this.cdnBaseUrl);
  }

  // ---- message operations (open channel only) ----

  addMessage(record: Message): void {
    const stored = { ...record, reactions: this.withUser(record.reactions) };
    this.applyChange(
      (messages) => withEntry(messages, stored.id, stored),
      (order, messages) => insertInOrder(order, stored.id, messages),
    );
  }

  updateMessage(id: string, partial: Partial<Message>): void {
    if (!this.snapshot.channelId) return;
    const existing = this.snapshot.messages.get(id);
    if (!existing) {
      this.log.warn("[ChannelStore] Cannot update non-existent message:", id.slice(0, 8));
      return;
    }
    const merged: Message = { ...existing, ...partial };
    if (partial.reactions) merged.reactions = this.withUser(partial.reactions);
    const reorder = "timestamp" in partial;
    this.applyChange(
      (messages) => withEntry(messages, id, merged),
      reorder ? (order, messages) => insertInOrder(order, id, messages) : undefined,
    );
  }

  deleteMessage(id: string): void {
    this.applyChange(
      (messages) => {
        if (!messages.has(id)) return messages;
        const next = new Map(messages);
        next.delete(id);
        return next;
      },
      (order) => order.filter((existing) => existing !== id),
    );
  }

  setReactions(id: string, reactions: readonly Reaction[]): void {
    if (!this.snapshot.channelId) return;
    const existing = this.snapshot.messages.get(id);
    if (!existing) {
      this.log.warn("[ChannelStore] Cannot set reactions for non-existent message:", id.slice(0, 8));
      return;
    }
    const ordered = keepReactionOrder(existing.reactions, this.withUser(reactions));
    this.applyChange((messages) => withEntry(messages, id, { ...existing, reactions: ordered }));
  }

  incrementThreadCount(parentId: string, userId: string): void {
    if (!this.snapshot.channelId) return;
    const parent = this.snapshot.messages.get(parentId);
    if (!parent) {
      this.log.warn("[ChannelStore] Cannot increment thread count for non-existent message:", parentId.slice(0, 8));
      return;
    }
    const participants = parent.threadParticipantIds.includes(userId)
      ? parent.threadParticipantIds
      : [...parent.threadParticipantIds, userId];
    const updated = { ...parent, threadCount: parent.threadCount + 1, threadParticipantIds: participants };
    this.applyChange((messages) => withEntry(messages, parentId, updated));
  }

  /**
   * Replaces an optimistic record with the service's. A send may finish after the user
   * moved to another channel; naming the channel it was sent to lets the answer settle
   * that channel's cached copy instead of leaving a record "sending" there for good.
   */
  confirmOptimisticMessage(tempId: string, confirmed: Message, channelId?: string): void {
    const stored = { ...confirmed, reactions: this.withUser(confirmed.reactions) };
    this.changeChannel(
      channelId,
      (messages) => {
        if (!messages.has(tempId)) return null;
        const next = new Map(messages);
        next.delete(tempId);
        if (!next.has(stored.id)) next.set(stored.id, stored);
        return next;
      },
      (order, messages) => insertInOrder(withoutId(order, tempId), stored.id, messages),
    );
  }

  /** Like confirmation, a failure may belong to a channel that is no longer open. */
  markMessageAsFailed(id: string, error: string, channelId?: string): void {
    const changed = this.changeChannel(
      channelId,
      (messages) => {
        const existing = messages.get(id);
        if (!existing) return null;
        return withEntry(messages, id, { ...existing, _optimistic: false, _failed: true, _error: error });
      },
    );
    if (changed === "missing") this.log.warn("[ChannelStore] Cannot mark non-existent message as failed:", id.slice(0, 15));
  }

  upsertMessageReplacingOptimisticMatch(record: Message, probe: OptimisticProbe): void {
    let replaced: string | null = null;
    this.applyChange(
      (messages) => {
        if (messages.has(record.id)) return messages;
        const next = new Map(messages);
        const match = findOptimisticMatch(messages, probe);
        if (match) {
          next.delete(match.id);
          replaced = match.id;
        }
        next.set(record.id, { ...record, reactions: this.withUser(record.reactions) });
        return next;
      },
      // One live message among thousands: it goes to its place, nothing is sorted again.
      (order, messages) => insertInOrder(replaced === null ? order : withoutId(order, replaced), record.id, messages),
    );
  }

  clear(): void {
    this.state.setState({
      channelId: null,
      messages: new Map(),
      messageOrder: [],
      loading: false,
      loadingOlder: false,
      error: null,
      errorStatus: null,
      hasMoreMessages: true,
    });
  }

  resetAll(): void {
    this.state.setState(initialChannelStoreState());
  }

  // ---- loading ----

  /**
   * Asks for a channel's first page as soon as the reader picks it, while the screen is
   * still changing; the opening that follows takes this answer instead of asking again.
   * A channel already cached or open needs no first page.
   */
  prefetch(channelId: string, token: string): void {
    if (this.snapshot.channelId === channelId || this.snapshot.channelCache.has(channelId)) return;
    const answer = this.api.fetchChannelBootstrap({ token, channelId });
    // Its failure, if any, is the opening's to handle; until then it must not go unhandled.
    answer.catch(() => undefined);
    this.prefetched = { channelId, token, at: this.now(), answer };
  }

  private takePrefetched(channelId: string, token: string): Prefetch["answer"] | null {
    const prefetched = this.prefetched;
    this.prefetched = null;
    if (!prefetched || prefetched.channelId !== channelId || prefetched.token !== token) return null;
    return this.now() - prefetched.at <= PREFETCH_FRESH_MS ? prefetched.answer : null;
  }

  async bootstrap(channelId: string, token: string, userId: string): Promise<void> {
    const request = this.snapshot.requestCounter + 1;
    this.state.setState((state) => ({
      requestCounter: request,
      bootstrapRequestIds: withEntry(state.bootstrapRequestIds, channelId, request),
    }));
    const isLatest = () => this.snapshot.bootstrapRequestIds.get(channelId) === request;
    const isOpen = () => this.snapshot.channelId === channelId;

    const cached = this.snapshot.channelCache.get(channelId);
    const shown = cached ?? { ...emptyCacheEntry() };
    this.state.setState({
      channelId,
      currentUserId: userId,
      messages: shown.messages,
      messageOrder: shown.messageOrder,
      hasMoreMessages: shown.hasMoreMessages,
      loading: !cached,
      loadingOlder: false,
      error: null,
      errorStatus: null,
    });
    if (cached) {
      const seq = highestSeq(cached.messages.values());
      if (cached.messages.size > 0 && seq > 0) {
        await this.catchUpMessages(channelId, token, seq);
        return;
      }
    }

    let latestSeq: number;
    try {
      const answer = await (this.takePrefetched(channelId, token) ?? this.api.fetchChannelBootstrap({ token, channelId }));
      if (!isLatest()) return;
      const messages = new Map(answer.messages.map((wire) => {
        const message = this.normalise(wire, userId);
        return [message.id, message] as const;
      }));
      const entry: ChannelCacheEntry = {
        messages,
        messageOrder: sortedOrder(messages),
        hasMoreMessages: answer.hasMore,
      };
      this.state.setState((state) => ({ channelCache: withEntry(state.channelCache, channelId, entry) }));
      if (isOpen()) {
        this.state.setState({ ...entry, loading: false, loadingOlder: false, error: null, errorStatus: null });
      }
      latestSeq = answer.latestSeq ?? highestSeq(messages.values());
    } catch (error) {
      this.log.error("[ChannelStore] Bootstrap error:", error);
      if (isUnauthorized(error)) {
        this.onSessionInvalid();
        return;
      }
      if (!isLatest() || !isOpen()) return;
      const errorStatus = isCorvaneApiError(error) ? error.status : null;
      if (cached) this.state.setState({ loading: false, loadingOlder: false, errorStatus });
      else this.state.setState({ loading: false, loadingOlder: false, errorStatus, error: failureMessage(error, "Unknown error") });
      return;
    }
    // Messages posted between the snapshot and the subscription are only in the catch-up.
    if (latestSeq > 0 && isLatest()) await this.catchUpMessages(channelId, token, latestSeq);
  }

  async loadOlderMessages(channelId: string, token: string, beforeSeq: number): Promise<boolean> {
    const state = this.snapshot;
    if (state.channelId !== channelId || state.loadingOlder || !state.hasMoreMessages) return false;
    this.state.setState({ loadingOlder: true });
    try {
      const page = await this.api.fetchOlderChannelMessages({ token, channelId, beforeSeq, limit: OLDER_PAGE_SIZE });
      const records = page.messages.map((wire) => this.normalise(wire));
      this.mergeIntoChannel(channelId, records, page.hasMore);
      if (this.snapshot.channelId === channelId) this.state.setState({ loadingOlder: false });
      return records.length > 0;
    } catch (error) {
      this.log.error("[ChannelStore] Load older messages error:", error);
      if (this.snapshot.channelId === channelId) this.state.setState({ loadingOlder: false });
      if (isUnauthorized(error)) this.onSessionInvalid();
      return false;
    }
  }

  /** Fetches one page after `afterSeq`; answers the highest sequence number now known, or 0. */
  async catchUpMessages(channelId: string, token: string, afterSeq: number): Promise<number> {
    const userId = this.snapshot.currentUserId;
    if (!userId || afterSeq <= 0) return 0;
    try {
      const page = await this.api.fetchChannelMessagesAfterSeq({
        token,
        channelId,
        afterSeq,
        limit: CATCH_UP_PAGE_SIZE,
      });
      if (page.messages.length === 0) return 0;
      const records = page.messages.map((wire) => this.normalise(wire, userId));
      this.mergeIntoChannel(channelId, records);
      return Math.max(afterSeq, highestSeq(records));
    } catch (error) {
      this.log.warn("[ChannelStore] Catch-up messages error:", error);
      if (isUnauthorized(error)) this.onSessionInvalid();
      return 0;
    }
  }

  // ---- internals ----

  private withUser(reactions: readonly Reaction[]): Reaction[] {
    return withCurrentUser(reactions, this.snapshot.currentUserId);
  }

  /** The one way the open channel changes: state and its cache entry move together. */
  private applyChange(
    update: (messages: MessageMap) => MessageMap,
    order?: OrderUpdate,
    hasMoreMessages?: boolean,
  ): void {
    const state = this.snapshot;
    if (!state.channelId) return;
    const messages = update(state.messages);
    if (messages === state.messages && hasMoreMessages === undefined) return;
    const messageOrder =
      order === undefined ? state.messageOrder : typeof order === "function" ? order(state.messageOrder, messages) : order;
    const entry: ChannelCacheEntry = {
      messages,
      messageOrder,
      hasMoreMessages: hasMoreMessages ?? state.hasMoreMessages,
    };
    this.state.setState({ ...entry, channelCache: withEntry(state.channelCache, state.channelId, entry) });
  }

  /**
   * Applies a change to the open channel, or to the named channel's cache entry when it
   * is not open. `update` answers null when the record it needs is not there.
   */
  private changeChannel(
    channelId: string | undefined,
    update: (messages: MessageMap) => MessageMap | null,
    reorder?: Reorder,
  ): "changed" | "missing" | "no-channel" {
    const state = this.snapshot;
    const target = channelId ?? state.channelId;
    if (!target) return "no-channel";
    if (target === state.channelId) {
      const next = update(state.messages);
      if (!next) return "missing";
      this.applyChange(() => next, reorder);
      return "changed";
    }
    const entry = state.channelCache.get(target);
    const next = entry ? update(entry.messages) : null;
    if (!entry || !next) return "missing";
    const updated = { ...entry, messages: next, messageOrder: reorder ? reorder(entry.messageOrder, next) : entry.messageOrder };
    this.state.setState({ channelCache: withEntry(state.channelCache, target, updated) });
    return "changed";
  }

  /** Merges fetched records into a channel, open or cached; same ids are replaced. */
  private mergeIntoChannel(channelId: string, records: readonly Message[], hasMoreMessages?: boolean): void {
    const state = this.snapshot;
    const open = state.channelId === channelId;
    const base: ChannelCacheEntry = open
      ? { messages: state.messages, messageOrder: state.messageOrder, hasMoreMessages: state.hasMoreMessages }
      : (state.channelCache.get(channelId) ?? emptyCacheEntry());
    const messages = new Map(base.messages);
    for (const record of records) messages.set(record.id, record);
    const entry: ChannelCacheEntry = {
      messages,
      messageOrder: mergeIntoOrder(base.messageOrder, base.messages, messages, records.map((record) => record.id)),
      hasMoreMessages: hasMoreMessages ?? base.hasMoreMessages,
    };
    const channelCache = withEntry(state.channelCache, channelId, entry);
    this.state.setState(open ? { ...entry, channelCache } : { channelCache });
  }
}
