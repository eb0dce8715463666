import { onSessionInvalid } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { USER_ID_KEY } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { loadOrgMembers, loadUserOrganizations, type LoadScope } from "../workspace/loaders";
import { workspaceLoadKeys } from "../workspace/useWorkspaceLoading";

// The frame's two reload actions as the settings dialog uses them: under the
// frame's current load key, so an answer for a session that has moved on is
// dropped like any other frame load.

function currentScope(): LoadScope | null {
  const { token, transitioning } = sessionStore.getState();
  if (!token || transitioning) return null;
  return {
    token,
    orgId: tokenOrgId(token),
    userId: localStorage.getItem(USER_ID_KEY),
    key: workspaceLoadKeys.current,
    keys: workspaceLoadKeys,
    onSessionInvalid,
  };
}

export async function reloadFrameMembers(): Promise<void> {
  const scope = currentScope();
  if (scope) await loadOrgMembers(scope);
}

export async function reloadFrameOrganizations(): Promise<void> {
  const scope = currentScope();
  if (scope) await loadUserOrganizations(scope);
}
