import { useEffect, useLayoutEffect, useMemo } from "react";
import { useSidebarData } from "../app/workspace/SidebarData";
import type { WorkspaceNavigation } from "../app/workspace/useWorkspaceSelection";
import { directMessageName } from "../messaging/channels/channelLists";
import { sidebarController } from "../messaging/channels/sidebarState";
import { channelStore } from "../messaging/channelStoreInstance";
import { messageOperations } from "../messaging/operations/operationsInstance";
import type { PaletteActions } from "./paletteActions";
import { PaletteDialog } from "./PaletteDialog";
import { paletteStore } from "./paletteStoreInstance";
import { requestPostOpen } from "../home/postOpenRequest";
import { switcherItems } from "./switcher";
import { openThreadWhenShown } from "./threadOpening";

export interface CommandPaletteProps {
  navigation: WorkspaceNavigation;
  orgId: string | null;
  onClose(): void;
}

/** The palette with the workspace's conversations, people and views, and its way around the frame. */
export default function CommandPalette({ navigation, orgId, onClose }: CommandPaletteProps) {
  const data = useSidebarData();
  useLayoutEffect(() => paletteStore.bindWorkspace(orgId), [orgId]);
  // Every opening starts empty; an answer still on its way is dropped.
  useEffect(() => () => paletteStore.reset(), []);

  const items = useMemo(
    () =>
      switcherItems({
        channels: [...data.regularChannels, ...data.directMessages],
        members: data.members,
        currentUserId: data.currentUserId,
      }),
    [data.regularChannels, data.directMessages, data.members, data.currentUserId],
  );

  const directNames = useMemo(() => new Map(data.directMessages.map((channel) => [channel.id, directMessageName(channel)])), [data.directMessages]);

  const actions = useMemo<Omit<PaletteActions, "searchMessages">>(
    () => ({
      selectChannel: data.selectChannel,
      navigateToChannel: (channelId, messageId) => {
        navigation.navigateToChannel(channelId, messageId);
        sidebarController.setSheetOpen(false);
      },
      showView: navigation.showView,
      showApps: navigation.showApps,
      startDirectMessage: (memberId) => void data.handleCreateDM(memberId),
      openThread: (channelId, parentMessageId) =>
        void openThreadWhenShown(channelStore.state, (selection) => messageOperations.threads.open(selection), channelId, parentMessageId),
      openPost: (postId) => {
        requestPostOpen(postId);
        navigation.showView("home");
      },
    }),
    [data, navigation],
  );

  return <PaletteDialog store={paletteStore} items={items} directNames={directNames} actions={actions} onClose={onClose} />;
}
