import { lazy, Suspense, useMemo, useState } from "react";
import { CallProvider } from "../../calls/CallContext";
import { MeetingView } from "../../calls/MeetingView";
import { InvitationPromptDialog } from "../invitations/InvitationPromptDialog";
import { useInvitationArrival } from "../invitations/useInvitationArrival";
import { OrgCreationMount } from "../signup/OrgCreationMount";
import { TooltipProvider } from "../ui/Tooltip";
import { ContentChooser } from "./ContentChooser";
import { FrameDialogs } from "./FrameDialogs";
import { OrganizationRail } from "./OrganizationRail";
import { OpenSidebarButton } from "../../messaging/channels/OpenSidebarButton";
import { PaletteMount } from "../../search/PaletteMount";
import { SidebarDataProvider } from "./SidebarData";
import { SidebarFrame } from "./SidebarFrame";
import { useSidebarDataValue } from "./useSidebarDataValue";
import { initialiseWorkspaceFrame, retryWorkspaceLoad, useWorkspaceLoading } from "./useWorkspaceLoading";
import { LoadErrorNotice } from "./WorkspaceScreens";
import { useWorkspaceSelection } from "./useWorkspaceSelection";
import { useUnreadTracking } from "./useUnreadTracking";
import { useWorkspace } from "./useWorkspace";

// The account's invitations stand in for a missing workspace; they load on first use.
const WorkspaceInvitations = lazy(() => import("../invitations/WorkspaceInvitations"));

export function WorkspacePage() {
  useState(initialiseWorkspaceFrame);
  const frame = useWorkspaceLoading();
  const navigation = useWorkspaceSelection(frame);
  useUnreadTracking(navigation.view === null ? navigation.selectedChannelId : null);
  const currentUser = useWorkspace((state) => state.currentUser);
  useInvitationArrival(currentUser?.email);
  const orgsLoaded = useWorkspace((state) => state.orgsLoaded);
  const orgCount = useWorkspace((state) => state.orgs.length);
  const orgsError = useWorkspace((state) => state.orgsError);
  const retrying = useWorkspace((state) => state.retrying);
  const sidebarData = useSidebarDataValue(navigation, frame);
  const channels = useWorkspace((state) => state.channels);
  const channelIds = useMemo(() => channels.map((channel) => channel.id), [channels]);
  // The channel header carries its own "Open sidebar"; every other view gets one above it.
  const channelShown = navigation.view === null && !!sidebarData.selectedChannel && sidebarData.selectedChannel.name.toLowerCase() !== "assistant";

  if (!frame.effectiveOrgId && frame.token && currentUser && orgsLoaded && orgCount === 0) {
    return (
      <>
        <Suspense fallback={null}>
          <WorkspaceInvitations />
        </Suspense>
        <OrgCreationMount />
        <InvitationPromptDialog />
      </>
    );
  }

  return (
    <TooltipProvider>
      <SidebarDataProvider value={sidebarData}>
      <CallProvider
        token={frame.token}
        userId={frame.userId}
        orgId={frame.effectiveOrgId}
        selectedChannelId={navigation.selectedChannelId}
        channelIds={channelIds}
      >
      <div className="flex h-full bg-background-app text-ink">
        <OrganizationRail activeOrgId={frame.effectiveOrgId} className="animate-rail-enter hidden md:flex" />
        <div className="animate-content-enter relative flex min-w-0 flex-1 overflow-hidden border-l border-hair bg-surface md:rounded-tl-xl">
          <SidebarFrame navigation={navigation} activeOrgId={frame.effectiveOrgId} />
          <main className="relative flex min-w-0 flex-1 flex-col overflow-hidden">
            {orgsError && <LoadErrorNotice message={orgsError} retrying={retrying} onRetry={retryWorkspaceLoad} />}
            {!channelShown && (
              <div className="flex h-11 shrink-0 items-center border-b border-hair px-3 md:hidden">
                <OpenSidebarButton />
              </div>
            )}
            <div className="min-h-0 flex-1">
              <ContentChooser navigation={navigation} currentUserId={frame.userId} />
            </div>
            <MeetingView />
          </main>
        </div>
        <FrameDialogs />
        <PaletteMount navigation={navigation} orgId={frame.effectiveOrgId} />
      </div>
      </CallProvider>
      </SidebarDataProvider>
    </TooltipProvider>
  );
}
