import { lazy, Suspense } from "react";
import { useStore } from "zustand";
import { signOut } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { getStoredToken } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { onSessionTransition } from "../../api/session/transition";
import { frameDialogs } from "../workspace/frameDialogs";
import { useFrameDialogs } from "../workspace/useFrameDialogs";

const OrgCreationDialog = lazy(async () => ({ default: (await import("./OrgCreationDialog")).OrgCreationDialog }));

/** The dialog stores the new organization's session; the workspace then moves into it. */
async function enterCreatedOrganization(): Promise<void> {
  const token = getStoredToken();
  if (!token) return signOut();
  await onSessionTransition(token, tokenOrgId(token));
}

/** The workspace frame's organization-creation dialog ("Add organization", `createOrg=true`, the no-workspace screen). */
export function OrgCreationMount() {
  const open = useFrameDialogs((state) => state.orgCreation);
  const token = useStore(sessionStore, (state) => state.token);
  if (!open) return null;
  const close = () => frameDialogs.setState({ orgCreation: false });
  return (
    <Suspense fallback={null}>
      <OrgCreationDialog
        open
        token={token}
        onClose={close}
        onCreated={() => {
          close();
          void enterCreatedOrganization();
        }}
      />
    </Suspense>
  );
}
