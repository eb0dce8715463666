import { isCorvaneApiError } from "../../api/request";
import { onSessionInvalid } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { onSessionTransition } from "../../api/session/transition";
import { leaveOrganizationRequest, type LeaveAnswer } from "./orgAdminApi";

export interface LeaveDeps {
  token?: () => string | null;
  leave?: (token: string, orgId: string) => Promise<LeaveAnswer>;
  transition?: (token: string, orgId: string | null) => Promise<void>;
  sessionInvalid?: () => void;
}

// Organizations whose leave call is running. Leaving also brings a
// "workspace-access-revoked" event for the same organization; the answer
// already carries the next session, so the event must not start a second
// transition meanwhile.
const leaving = new Set<string>();

export function isLeavingOrganization(orgId: string | null): boolean {
  return orgId !== null && leaving.has(orgId);
}

/** The frame's `handleLeaveOrganization`: leaves and moves on to the session the service answers with. */
export async function handleLeaveOrganization(orgId: string, deps: LeaveDeps = {}): Promise<void> {
  const token = (deps.token ?? (() => sessionStore.getState().token))();
  if (!token) throw new Error("Not authenticated");
  leaving.add(orgId);
  try {
    let answer: LeaveAnswer;
    try {
      answer = await (deps.leave ?? leaveOrganizationRequest)(token, orgId);
    } catch (error) {
      if (isCorvaneApiError(error) && error.status === 401) {
        (deps.sessionInvalid ?? onSessionInvalid)();
        throw new Error("Session expired");
      }
      throw new Error(error instanceof Error && error.message ? error.message : "Failed to leave workspace");
    }
    if (!answer.token) throw new Error(answer.error || "Failed to leave workspace");
    await (deps.transition ?? onSessionTransition)(answer.token, answer.orgId ?? null);
  } finally {
    leaving.delete(orgId);
  }
}
