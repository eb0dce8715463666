import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { chatApi } from "../../api/chatApiClient";
import { getRealtimeClient } from "../../api/realtime";
import { sessionStore } from "../../api/session/sessionState";
import { workspaceIntegrations } from "../../app/workspace/integrations";
import { createChannelMemberList, type ChannelMemberList, type ChannelMemberListState } from "./channelMemberList";

/**
 * A member list of its own for one view, loaded for `channelId` while it is set and
 * reloaded on channel change; `live` adds the presence query and presence batches.
 */
export function useChannelMemberList(channelId: string | null, live: boolean): [ChannelMemberListState, ChannelMemberList] {
  const token = useStore(sessionStore, (state) => state.token);
  const [list] = useState(() =>
    createChannelMemberList({
      api: chatApi,
      queryPresence: live ? (...args) => workspaceIntegrations.queryPresence(...args) : undefined,
    }),
  );
  useEffect(() => {
    if (!channelId || !token) {
      list.clear();
      return;
    }
    void list.load(token, channelId);
  }, [list, channelId, token]);
  useEffect(() => {
    if (!live || !channelId) return;
    return getRealtimeClient().onPresenceBatch((users) => list.applyPresence(users));
  }, [list, live, channelId]);
  return [useStore(list.store), list];
}
