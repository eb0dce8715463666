import { validateInvitation } from "../../api/invitations";
import { clearStoredSession, hasSession, needsWorkspaceSelection } from "../../api/session/storage";
import { checkWorkspaceAccess } from "../../api/session/accessCheck";
import type { GuardContext, InviteCheck } from "./guards";

/** A failed validation (service, network or answer) counts as no answer at all. */
async function validateInvite(token: string): Promise<InviteCheck | null> {
  try {
    return await validateInvitation(token);
  } catch {
    return null;
  }
}

export const browserGuardContext: GuardContext = {
  hasSession,
  needsWorkspaceSelection,
  checkAccess: checkWorkspaceAccess,
  validateInvite,
  clearStoredSession,
};
