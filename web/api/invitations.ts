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

/** Every field of a validation answer, as the sign-in, sign-up and workspace screens read it. */
export interface InvitationDetails {
  valid: boolean;
  reason: string | null;
  email: string | null;
  organizationName: string | null;
  organizationId: string | null;
  inviterName: string | null;
  userExists: boolean;
  alreadyMember: boolean;
  /** Seconds since the epoch. */
  acceptedAt: number | null;
  replacedByNewerInvitation: boolean;
  replacementToken: string | null;
}

const detailsSchema = z.looseObject({
  valid: z.boolean().optional(),
  reason: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
  organizationName: z.string().nullable().optional(),
  organizationId: z.union([z.string(), z.number()]).nullable().optional(),
  inviterName: z.string().nullable().optional(),
  userExists: z.boolean().optional(),
  alreadyMember: z.boolean().optional(),
  acceptedAt: z.number().nullable().optional(),
  replacedByNewerInvitation: z.boolean().optional(),
  replacementToken: z.string().nullable().optional(),
});

function toDetails(answer: unknown): InvitationDetails {
  const a = detailsSchema.parse(answer);
  return {
    valid: a.valid === true,
    reason: a.reason || null,
    email: a.email || null,
    organizationName: a.organizationName || null,
    organizationId: a.organizationId == null || a.organizationId === "" ? null : String(a.organizationId),
    inviterName: a.inviterName || null,
    userExists: a.userExists === true,
    alreadyMember: a.alreadyMember === true,
    acceptedAt: a.acceptedAt ?? null,
    replacedByNewerInvitation: a.replacedByNewerInvitation === true,
    replacementToken: a.replacementToken || null,
  };
}

/** The public validation with every field; raises on any failure. */
export async function validateInvitationDetails(invitationToken: string, signal?: AbortSignal): Promise<InvitationDetails> {
  return toDetails(await requestJson(buildApiUrl("invitations", "validate", invitationToken), signal ? { signal } : {}));
}

/** The validation judged for the signed-in user. */
export async function validateInvitationForCaller(invitationToken: string, session: string): Promise<InvitationDetails> {
  return toDetails(
    await requestJson(buildApiUrl("invitations", "validate", invitationToken, "current"), {
      token: session,
      fallbackError: "This invitation could not be validated right now.",
    }),
  );
}

const acceptSchema = z.looseObject({ token: z.string().min(1), orgId: z.union([z.string(), z.number()]).transform(String) });

/** Joins through the invitation; answers the new session. Raises CorvaneApiError (401 ends the session). */
export async function acceptInvitation(invitationToken: string, session: string): Promise<{ token: string; orgId: string }> {
  return acceptSchema.parse(
    await requestJson(buildApiUrl("invitations/accept"), {
      method: "POST",
      token: session,
      body: { token: invitationToken },
      fallbackError: "Failed to accept invitation",
    }),
  );
}
