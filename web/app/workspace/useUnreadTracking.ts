import { useEffect, useLayoutEffect } from "react";
import { useStore } from "zustand";
import { getRealtimeClient } from "../../api/realtime";
import { channelStore } from "../../messaging/channelStoreInstance";
import { highestSeq, type MessageMap } from "../../messaging/messageOrder";
import { getUnreadSync } from "./unreadSync";
import { useWorkspace } from "./useWorkspace";

// Scanning the open channel's messages once per message map, not once per store change.
const highestByMap = new WeakMap<MessageMap, number>();
function highestLoaded(messages: MessageMap): number {
  let highest = highestByMap.get(messages);
  if (highest === undefined) {
    highest = highestSeq(messages.values());
    highestByMap.set(messages, highest);
  }
  return highest;
}

export const unreadSync = () => getUnreadSync(getRealtimeClient);

/**
 * Reads the conversation on screen: its count clears and a receipt goes out whenever
 * the channel, its record, its count or its highest loaded message change.
 */
export function useUnreadTracking(openChannelId: string | null): void {
  const channel = useWorkspace((state) =>
    openChannelId ? (state.channels.find((entry) => entry.id === openChannelId) ?? null) : null,
  );
  const loaded = useStore(channelStore.state, (state) =>
    state.channelId !== null && state.channelId === openChannelId ? highestLoaded(state.messages) : 0,
  );
  useLayoutEffect(() => {
    unreadSync().setOpenChannel(openChannelId);
    return () => unreadSync().setOpenChannel(null);
  }, [openChannelId]);
  const count = channel?.unread_count ?? 0;
  useEffect(() => unreadSync().checkOpenChannel(channel, loaded), [channel, count, loaded]);
}
