import { z } from "zod";
import { buildApiUrl } from "./buildUrl";
import { requestJson } from "./request";

// Public invitation calls of the main API: they carry no session.

export interface InvitationCheck {
  valid: boolean;
  userExists: boolean;
  replacedByNewerInvitation: boolean;
  reason: string | null;
  email: string | null;
}

const validationSchema = z.looseObject({
  valid: z.boolean().optional(),
  userExists: z.boolean().optional(),
  replacedByNewerInvitation: z.boolean().optional(),
  reason: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});

/** What the service says about an invitation link; raises on any failure. */
export async function validateInvitation(invitationToken: string): Promise<InvitationCheck> {
  const answer = validationSchema.parse(await requestJson(buildApiUrl("invitations", "validate", invitationToken)));
  return {
    valid: answer.valid === true,
    userExists: answer.userExists === true,
    replacedByNewerInvitation: answer.replacedByNewerInvitation === true,
    reason: answer.reason ?? null,
    email: answer.email ?? null,
  };
}

const recoverAnswerSchema = z.looseObject({ message: z.string().optional() });

/** Asks the service to re-send the invitations of an email; answers its message, if any. */
export async function recoverInvitations(email: string): Promise<string | null> {
  const answer = await requestJson(buildApiUrl("invitations/recover"), {
    method: "POST",
    body: { email },
    fallbackError: "Failed to recover invitations",
  });
  return recoverAnswerSchema.parse(answer).message || null;
}
