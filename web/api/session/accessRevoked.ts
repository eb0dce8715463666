import { onSessionInvalid } from "./sessionOperations";
import { sessionStore } from "./sessionState";
import { onSessionTransition } from "./transition";

export interface AccessRevokedEvent {
  orgId: string | null;
  replacementToken: string | null;
  replacementOrgId: string | null;
}

/**
 * The service took away access to a workspace. Only the active one (or any,
 * when none is active) matters; without a replacement token nothing usable
 * is left, so the session ends.
 */
export async function handleWorkspaceAccessRevoked(event: AccessRevokedEvent): Promise<void> {
  const active = sessionStore.getState().activeOrgId;
  if (active && event.orgId !== active) return;
  if (!event.replacementToken) {
    onSessionInvalid();
    return;
  }
  await onSessionTransition(event.replacementToken, event.replacementOrgId || null);
}
