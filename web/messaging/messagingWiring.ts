import type { PresenceEndpoints } from "../api/chat/presence";
import { chatApi } from "../api/chatApiClient";
import { getRealtimeClient, type RealtimeClient } from "../api/realtime";
import { registerSessionHook } from "../api/session/sessionHooks";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { getStoredToken, USER_ID_KEY } from "../api/session/storage";
import type { ChannelStore } from "./channelStore";
import { channelStore } from "./channelStoreInstance";
import { clearAllDrafts } from "./composer/drafts";
import { highestSeq } from "./messageOrder";
import { createMessageStoreHandler } from "./realtimeEffects";
import { queryPresence, type PresenceEntryValue } from "./presence";

export type ChannelOpenOutcome = "shown" | "gone";

/** What the workspace frame calls on the messaging side. */
export interface MessagingIntegrations {
  /** "gone" when the service answered 404 or 410 for the channel: it was deleted or is no longer ours. */
  bootstrapChannel(channelId: string): Promise<ChannelOpenOutcome>;
  prefetchChannel(channelId: string): void;
  clearChannelStore(): void;
  clearActiveChannel(): void;
  /** After a re-authentication: fetch what the open channel missed, and mark it read up to there. */
  catchUpOpenChannel(): void;
  queryPresence(token: string, userIds: string[]): Promise<PresenceEntryValue[]>;
}

export interface MessagingWiringOptions {
  store?: ChannelStore;
  realtime?: Pick<RealtimeClient, "setMessageStoreHandler" | "markChannelAsRead">;
  presenceApi?: PresenceEndpoints;
  getToken?: () => string | null;
  getUserId?: () => string | null;
  now?: () => number;
  /** Raises the local read mark of a channel (unread counts). */
  onReadUpTo(channelId: string, seq: number): void;
}

/**
 * Connects the message store with the realtime client and the session, and answers the
 * frame's integration entries. Run once at start; the result goes into the frame's
 * integration record.
 */
export function installMessaging(options: MessagingWiringOptions): MessagingIntegrations {
  const store = options.store ?? channelStore;
  const realtime = options.realtime ?? getRealtimeClient();
  const presenceApi = options.presenceApi ?? chatApi;
  const getToken = options.getToken ?? getStoredToken;
  const getUserId = options.getUserId ?? (() => localStorage.getItem(USER_ID_KEY));
  const now = options.now ?? Date.now;

  realtime.setMessageStoreHandler(createMessageStoreHandler(store));
  registerSessionHook("resetMessageStore", () => store.resetAll());
  // Drafts belong to the session that wrote them.
  registerSessionHook("clearThreadAndComposer", clearAllDrafts);

  return {
    async bootstrapChannel(channelId) {
      const token = getToken();
      const userId = getUserId();
      if (!token || !userId) return "shown";
      await store.bootstrap(channelId, token, userId);
      const { channelId: open, loading, errorStatus } = store.snapshot;
      return open === channelId && !loading && (errorStatus === 404 || errorStatus === 410) ? "gone" : "shown";
    },
    prefetchChannel(channelId) {
      const token = getToken();
      if (token) store.prefetch(channelId, token);
    },
    clearChannelStore: () => store.clear(),
    clearActiveChannel: () => store.clear(),
    catchUpOpenChannel() {
      const { channelId, messages, loading, error } = store.snapshot;
      const token = getToken();
      const userId = getUserId();
      // A first load that failed has no sequence number to catch up from: it starts over,
      // and the store's request numbers drop whichever of two overlapping answers is older.
      if (channelId && token && userId && error !== null && !loading && messages.size === 0) {
        void store.bootstrap(channelId, token, userId);
        return;
      }
      const known = highestSeq(messages.values());
      if (!channelId || !token || known <= 0) return;
      void store.catchUpMessages(channelId, token, known).then((reached) => {
        if (reached <= known) return;
        options.onReadUpTo(channelId, reached);
        realtime.markChannelAsRead(channelId, { timestamp: now(), lastReadSeq: reached });
      });
    },
    queryPresence: (token, userIds) => queryPresence(presenceApi, token, userIds, { onSessionInvalid }),
  };
}
