import { useEffect, useLayoutEffect } from "react";
import { useStore } from "zustand";
import { getRealtimeClient } from "../../api/realtime";
import { onSessionInvalid } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { ORG_ID_KEY, THEME_KEY, TOKEN_KEY, USER_ID_KEY } from "../../api/session/storage";
import { tokenOrgId as readTokenOrg } from "../../api/session/tokens";
import { applyThemeClass } from "../theme";
import { deriveFrameSession } from "./frameState";
import { workspaceIntegrations } from "./integrations";
import { computeLoadKey, LoadKeyHolder } from "./loadKey";
import {
  loadChannels,
  loadCurrentUser,
  loadOrgDetails,
  loadOrgMembers,
  loadPendingInvitations,
  loadUserOrganizations,
  type LoadScope,
} from "./loaders";
import { useWorkspace } from "./useWorkspace";
import { unreadSync } from "./useUnreadTracking";
import { DEFAULT_ORG_NAME, workspaceActions, workspaceStore } from "./workspaceStore";

/** The frame's load key; loaders compare against it when their answers arrive. */
export const workspaceLoadKeys = new LoadKeyHolder(computeLoadKey(null, null, false));

// A successful switch moves the key at once, before React renders again.
sessionStore.subscribe((state, previous) => {
  if (state.switchMarker && state.switchMarker !== previous.switchMarker) workspaceLoadKeys.set(state.switchMarker);
});

/** Called once when the workspace page mounts: the page starts from what is stored. */
export function initialiseWorkspaceFrame(): void {
  sessionStore.setState({ token: localStorage.getItem(TOKEN_KEY) });
  workspaceActions.reset();
}

export function useWorkspaceLoading() {
  const token = useStore(sessionStore, (state) => state.token);
  const transitioning = useStore(sessionStore, (state) => state.transitioning);
  const orgs = useWorkspace((state) => state.orgs);
  const orgsLoaded = useWorkspace((state) => state.orgsLoaded);
  const reloadCounter = useWorkspace((state) => state.reloadCounter);
  const channelsLoaded = useWorkspace((state) => state.channelsLoaded);
  const theme = useWorkspace((state) => state.theme);
  const userId = localStorage.getItem(USER_ID_KEY);

  const tokenOrg = readTokenOrg(token);
  const { accessible, effectiveOrgId, role } = deriveFrameSession({ token, tokenOrgId: tokenOrg, orgs, orgsLoaded });
  const loadKey = computeLoadKey(token, tokenOrg, transitioning);

  useLayoutEffect(() => {
    workspaceLoadKeys.set(loadKey);
  });

  useEffect(() => {
    workspaceLoadKeys.open();
    return () => {
      workspaceLoadKeys.close();
      getRealtimeClient().disconnect();
    };
  }, []);

  const scope = (): LoadScope | null =>
    token ? { token, orgId: tokenOrg, userId, key: loadKey, keys: workspaceLoadKeys, onSessionInvalid } : null;

  // Connection and channel list.
  useEffect(() => {
    const realtime = getRealtimeClient();
    const live = scope();
    if (!live || !tokenOrg || !accessible || transitioning) {
      workspaceActions.clearConnectionData();
      realtime.disconnect();
      return;
    }
    realtime.connect(live.token);
    workspaceIntegrations.requestNotificationPermission();
    void loadChannels(live);
    const offs = [
      realtime.onReconnect(() => {
        console.info("[MainApp] WebSocket reconnected, refreshing channel metadata");
        void loadChannels(live);
        workspaceIntegrations.refreshTaskViews();
        workspaceIntegrations.catchUpOpenChannel();
      }),
      realtime.onUnreadUpdate((channelId, count, seq) => unreadSync().unreadUpdate(channelId, count, seq)),
      realtime.onMessage((channelId, message) => unreadSync().newMessage(channelId, message)),
      realtime.onChannelDeleted((channelId) => workspaceActions.removeChannel(channelId)),
      realtime.onChannelMembershipAdded((_channelId, orgId) => {
        if (orgId === tokenOrg) void loadChannels(live);
      }),
      realtime.onPresenceBatch((users) => workspaceActions.applyPresence(users)),
      realtime.onWorkspaceMembershipChanged((orgId) => {
        void loadUserOrganizations(live);
        if (orgId === tokenOrg) void loadOrgMembers(live);
      }),
    ];
    return () => offs.forEach((off) => off());
  }, [token, tokenOrg, accessible, transitioning, reloadCounter]);

  // Members, details, organizations and invitations.
  useEffect(() => {
    const live = scope();
    if (!live || transitioning) return;
    if (tokenOrg && accessible) {
      void loadOrgMembers(live);
      void loadOrgDetails(live);
    }
    void loadUserOrganizations(live);
    void loadPendingInvitations(live);
  }, [token, tokenOrg, accessible, transitioning, reloadCounter]);

  useEffect(() => {
    const live = scope();
    if (live && userId && !transitioning) void loadCurrentUser(live);
  }, [token, userId, transitioning]);

  // An organization the account no longer belongs to empties the frame.
  useEffect(() => {
    if (accessible || !orgsLoaded) return;
    workspaceStore.setState({ channels: [], members: [], orgName: DEFAULT_ORG_NAME });
    workspaceIntegrations.closeThread();
    workspaceIntegrations.clearChannelStore();
    getRealtimeClient().disconnect();
  }, [accessible, orgsLoaded]);

  // "orgId" in storage follows the effective organization while a token is held.
  useEffect(() => {
    sessionStore.setState({ activeOrgId: effectiveOrgId });
    if (!token) return;
    if (effectiveOrgId) {
      if (localStorage.getItem(ORG_ID_KEY) !== effectiveOrgId) localStorage.setItem(ORG_ID_KEY, effectiveOrgId);
    } else localStorage.removeItem(ORG_ID_KEY);
  }, [token, effectiveOrgId]);

  useEffect(() => {
    applyThemeClass(theme);
    localStorage.setItem(THEME_KEY, theme);
  }, [theme]);

  // The retry flag ends once channels are back, or when there is nothing to retry.
  useEffect(() => {
    if (channelsLoaded || !token || !tokenOrg || transitioning) workspaceActions.setRetrying(false);
  }, [channelsLoaded, token, tokenOrg, transitioning]);

  return { token, userId, tokenOrg, accessible, effectiveOrgId, role, transitioning };
}

/** The selected channel is gone: only the channel list is read again, nothing else of the workspace. */
export function reloadChannelList(): void {
  const { token, transitioning } = sessionStore.getState();
  const tokenOrg = readTokenOrg(token);
  if (!token || !tokenOrg || transitioning) return;
  workspaceActions.markChannelsNotLoaded();
  void loadChannels({
    token,
    orgId: tokenOrg,
    userId: localStorage.getItem(USER_ID_KEY),
    key: workspaceLoadKeys.current,
    keys: workspaceLoadKeys,
    onSessionInvalid,
  });
}

/** The "Try Again" button: reload the whole workspace once. */
export function retryWorkspaceLoad(): void {
  const { token, transitioning } = sessionStore.getState();
  const tokenOrg = readTokenOrg(token);
  if (!token || !tokenOrg || transitioning || workspaceStore.getState().retrying) return;
  workspaceActions.setRetrying(true);
  workspaceActions.markChannelsNotLoaded();
  getRealtimeClient().disconnect();
  workspaceActions.bumpReload();
}
