import { lazy, Suspense } from "react";
import { useStore } from "zustand";
import { sessionStore } from "../../api/session/sessionState";
import { USER_ID_KEY } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { deriveFrameSession } from "../workspace/frameState";
import { frameDialogs } from "../workspace/frameDialogs";
import { useFrameDialogs } from "../workspace/useFrameDialogs";
import { useWorkspace } from "../workspace/useWorkspace";
import { reloadFrameMembers, reloadFrameOrganizations } from "./frameActions";
import { handleLeaveOrganization } from "./leaveOrganization";

const OrgSettingsDialog = lazy(() => import("./OrgSettingsDialog"));

const close = () => frameDialogs.setState({ orgSettings: null });

/** The frame's "Organization Settings" dialog, loaded on first use, with what the frame knows. */
export function OrgSettingsMount() {
  const tab = useFrameDialogs((state) => state.orgSettings);
  const token = useStore(sessionStore, (state) => state.token);
  const orgs = useWorkspace((state) => state.orgs);
  const orgsLoaded = useWorkspace((state) => state.orgsLoaded);
  const orgName = useWorkspace((state) => state.orgName);
  const { effectiveOrgId, role } = deriveFrameSession({ token, tokenOrgId: tokenOrgId(token), orgs, orgsLoaded });
  if (tab === null || !token || !effectiveOrgId) return null;
  return (
    <Suspense fallback={null}>
      <OrgSettingsDialog
        tab={tab}
        onTabChange={(next) => frameDialogs.setState({ orgSettings: next })}
        onClose={close}
        orgId={effectiveOrgId}
        orgName={orgName}
        token={token}
        currentUserId={localStorage.getItem(USER_ID_KEY)}
        role={role}
        reloadMembers={reloadFrameMembers}
        reloadOrganizations={reloadFrameOrganizations}
        leaveOrganization={(orgId) => handleLeaveOrganization(orgId)}
      />
    </Suspense>
  );
}
