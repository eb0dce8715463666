import type { Message } from "./messageTypes";
import type { MessageMap } from "./messageOrder";

/** What a channel looked like when it was last open. */
export interface ChannelCacheEntry {
  messages: MessageMap;
  messageOrder: readonly string[];
  hasMoreMessages: boolean;
}

export interface ChannelStoreState {
  channelId: string | null;
  currentUserId: string | null;
  messages: MessageMap;
  messageOrder: readonly string[];
  loading: boolean;
  loadingOlder: boolean;
  error: string | null;
  errorStatus: number | null;
  hasMoreMessages: boolean;
  channelCache: ReadonlyMap<string, ChannelCacheEntry>;
  bootstrapRequestIds: ReadonlyMap<string, number>;
  requestCounter: number;
}

const EMPTY_MESSAGES: MessageMap = new Map<string, Message>();

export function emptyCacheEntry(): ChannelCacheEntry {
  return { messages: EMPTY_MESSAGES, messageOrder: [], hasMoreMessages: true };
}

export function initialChannelStoreState(): ChannelStoreState {
  return {
    channelId: null,
    currentUserId: null,
    messages: EMPTY_MESSAGES,
    messageOrder: [],
    loading: false,
    loadingOlder: false,
    error: null,
    errorStatus: null,
    hasMoreMessages: true,
    channelCache: new Map(),
    bootstrapRequestIds: new Map(),
    requestCounter: 0,
  };
}

export function withEntry<K, V>(map: ReadonlyMap<K, V>, key: K, value: V): Map<K, V> {
  return new Map(map).set(key, value);
}
