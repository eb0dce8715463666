import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { requestJson } from "../../api/request";
import { clearStoredSession, hasSession, needsWorkspaceSelection } from "../../api/session/storage";
import { checkWorkspaceAccess } from "../../api/session/accessCheck";
import type { GuardContext, InviteCheck } from "./guards";

const inviteAnswerSchema = z.looseObject({
  valid: z.boolean().optional(),
  userExists: z.boolean().optional(),
  replacedByNewerInvitation: z.boolean().optional(),
  reason: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});

async function validateInvite(token: string): Promise<InviteCheck | null> {
  try {
    const answer = inviteAnswerSchema.parse(await requestJson(buildApiUrl("invitations", "validate", token)));
    return {
      valid: answer.valid === true,
      userExists: answer.userExists === true,
      replacedByNewerInvitation: answer.replacedByNewerInvitation === true,
      reason: answer.reason ?? null,
      email: answer.email ?? null,
    };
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
