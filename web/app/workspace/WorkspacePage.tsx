import { useState } from "react";
import { signOut } from "../../api/session/sessionOperations";
import { PlaceholderScreen } from "../PlaceholderScreen";
import { Button } from "../ui/Button";
import { TooltipProvider } from "../ui/Tooltip";
import { ContentChooser } from "./ContentChooser";
import { FrameDialogs } from "./FrameDialogs";
import { OrganizationRail } from "./OrganizationRail";
import { Sidebar } from "./Sidebar";
import { initialiseWorkspaceFrame, retryWorkspaceLoad, useWorkspaceLoading } from "./useWorkspaceLoading";
import { LoadErrorNotice } from "./WorkspaceScreens";
import { useWorkspaceSelection } from "./useWorkspaceSelection";
import { useWorkspace } from "./useWorkspace";

export function WorkspacePage() {
  useState(initialiseWorkspaceFrame);
  const frame = useWorkspaceLoading();
  const navigation = useWorkspaceSelection(frame);
  const currentUser = useWorkspace((state) => state.currentUser);
  const orgsLoaded = useWorkspace((state) => state.orgsLoaded);
  const orgCount = useWorkspace((state) => state.orgs.length);
  const orgsError = useWorkspace((state) => state.orgsError);
  const retrying = useWorkspace((state) => state.retrying);

  if (!frame.effectiveOrgId && frame.token && currentUser && orgsLoaded && orgCount === 0) {
    return (
      <PlaceholderScreen title="Choose how you want to continue">
        <Button variant="secondary" onClick={() => void signOut()}>
          Sign out
        </Button>
      </PlaceholderScreen>
    );
  }

  return (
    <TooltipProvider>
      <div className="flex h-full bg-background-app text-ink">
        <OrganizationRail activeOrgId={frame.effectiveOrgId} className="animate-rail-enter hidden md:flex" />
        <div className="animate-content-enter flex min-w-0 flex-1 overflow-hidden border-l border-hair bg-surface md:rounded-tl-xl">
          <div className="hidden md:flex">
            <Sidebar navigation={navigation} activeOrgId={frame.effectiveOrgId} />
          </div>
          <main className="flex min-w-0 flex-1 flex-col overflow-hidden">
            {orgsError && <LoadErrorNotice message={orgsError} retrying={retrying} onRetry={retryWorkspaceLoad} />}
            <div className="min-h-0 flex-1">
              <ContentChooser navigation={navigation} currentUserId={frame.userId} />
            </div>
          </main>
        </div>
        <FrameDialogs />
      </div>
    </TooltipProvider>
  );
}
