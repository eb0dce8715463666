import { useMemo } from "react";
import { useStore } from "zustand";
import { onSessionInvalid, signOut } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { USER_ID_KEY } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { openFrameDialog } from "../workspace/frameDialogs";
import { loadPendingInvitations, loadUserOrganizations } from "../workspace/loaders";
import { useWorkspace } from "../workspace/useWorkspace";
import { workspaceLoadKeys } from "../workspace/useWorkspaceLoading";
import { InvitationsScreen } from "./InvitationsScreen";
import { invitationCards } from "./noOrgApi";
import { workspaceArrival } from "./workspaceArrival";

function refreshAccountLists(): void {
  const { token, transitioning } = sessionStore.getState();
  if (!token || transitioning) return;
  const scope = {
    token,
    orgId: tokenOrgId(token),
    userId: localStorage.getItem(USER_ID_KEY),
    key: workspaceLoadKeys.current,
    keys: workspaceLoadKeys,
    onSessionInvalid,
  };
  void loadUserOrganizations(scope);
  void loadPendingInvitations(scope);
}

export interface WorkspaceInvitationsProps {
  /** Given for the workspace's Invitations view; without it the screen stands in for a missing workspace. */
  onBackToWorkspace?: () => void;
}

/** The pending invitations of the signed-in account, inside the workspace frame. */
export default function WorkspaceInvitations({ onBackToWorkspace }: WorkspaceInvitationsProps) {
  const email = useWorkspace((state) => state.currentUser?.email ?? "");
  const pending = useWorkspace((state) => state.invitations);
  const invitationsLoaded = useWorkspace((state) => state.invitationsLoaded);
  const repairOrgs = useWorkspace((state) => state.repairOrgs);
  const acceptingToken = useStore(workspaceArrival.state, (state) => state.acceptingToken);
  const error = useStore(workspaceArrival.state, (state) => state.screenError);
  const invitations = useMemo(() => invitationCards(pending), [pending]);
  const repairs = useMemo(() => repairOrgs.map((org) => ({ id: org.id, name: org.name, role: org.role ?? "member" })), [repairOrgs]);

  return (
    <div className="h-full overflow-y-auto bg-surface">
      <InvitationsScreen
        mode={onBackToWorkspace ? "pending-invitations" : "no-workspaces"}
        email={email}
        invitations={invitations}
        repairOrganizations={repairs}
        notice={null}
        loading={false}
        invitationsLoaded={invitationsLoaded}
        acceptingToken={acceptingToken}
        error={error}
        onAccept={(token) => void workspaceArrival.accept(token, "screen")}
        onCreateOrganization={() => openFrameDialog({ orgCreation: true })}
        onRefresh={refreshAccountLists}
        onSignOut={() => void signOut()}
        onBackToWorkspace={onBackToWorkspace}
      />
    </div>
  );
}
