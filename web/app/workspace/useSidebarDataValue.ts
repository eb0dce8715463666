import { useLayoutEffect, useMemo, useRef } from "react";
import { chatApi } from "../../api/chatApiClient";
import { onSessionInvalid } from "../../api/session/sessionOperations";
import { deriveChannelLists } from "../../messaging/channels/channelLists";
import { sidebarController } from "../../messaging/channels/sidebarState";
import { createChannelHandlers } from "./channelHandlers";
import { openFrameDialog } from "./frameDialogs";
import { workspaceIntegrations } from "./integrations";
import type { SidebarData } from "./SidebarData";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";
import { useWorkspace } from "./useWorkspace";
import { workspaceActions, workspaceStore } from "./workspaceStore";

interface FrameSession {
  token: string | null;
  tokenOrg: string | null;
  effectiveOrgId: string | null;
  accessible: boolean;
  userId: string | null;
}

/** The frame's sidebar data: derived lists, members, the user and the channel operations. */
export function useSidebarDataValue(navigation: WorkspaceNavigation, frame: FrameSession): SidebarData {
  const channels = useWorkspace((state) => state.channels);
  const members = useWorkspace((state) => state.members);
  const currentUser = useWorkspace((state) => state.currentUser);
  const { selectedChannelId, view } = navigation;

  // Handlers read the session and selection as they are when they run.
  const latest = useRef({ frame, navigation });
  useLayoutEffect(() => {
    latest.current = { frame, navigation };
  });
  const handlers = useMemo(
    () =>
      createChannelHandlers({
        api: chatApi,
        session: () => {
          const { token, tokenOrg, effectiveOrgId, accessible } = latest.current.frame;
          return { token, orgId: tokenOrg ?? effectiveOrgId, accessible };
        },
        channels: () => workspaceStore.getState().channels,
        selectedChannelId: () => latest.current.navigation.selectedChannelId,
        addChannel: workspaceActions.addChannel,
        patchChannel: workspaceActions.patchChannel,
        removeChannel: workspaceActions.removeChannel,
        selectChannel: (channelId) => {
          latest.current.navigation.selectChannel(channelId);
          sidebarController.setSheetOpen(false);
        },
        closeThread: () => workspaceIntegrations.closeThread(),
        onSessionInvalid,
      }),
    [],
  );

  const lists = useMemo(() => deriveChannelLists(channels, selectedChannelId), [channels, selectedChannelId]);
  return useMemo(
    () => ({
      regularChannels: lists.regular,
      directMessages: lists.directMessages,
      selectedChannel: lists.selected,
      selectedChannelId,
      showingChannel: view === null,
      members,
      currentUser,
      currentUserId: frame.userId,
      selectChannel: (channelId: string) => {
        navigation.selectChannel(channelId);
        sidebarController.setSheetOpen(false);
      },
      openCreateChannel: () => openFrameDialog({ channelCreation: true }),
      ...handlers,
    }),
    [lists, selectedChannelId, view, members, currentUser, frame.userId, navigation, handlers],
  );
}
