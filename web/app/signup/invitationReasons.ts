// What the interface says about an invitation link that cannot be used.

const REASON_MESSAGES: Record<string, string> = {
  expired: "This invitation has expired. Ask a workspace admin to send you a new invite.",
  not_found:
    "This invite link is invalid or no longer available. Check for a newer invite email or ask for a fresh invite.",
  missing_token:
    "This invite link is invalid or no longer available. Check for a newer invite email or ask for a fresh invite.",
  already_used:
    "This invitation was already used. Sign in if you already joined this workspace, or ask for a new invite if you still need access.",
  workspace_unavailable:
    "This workspace is not currently available. It may have been paused or deactivated. Ask a workspace admin for help or a new invite once it is available again.",
  inviter_unavailable:
    "This invitation is no longer valid because the original inviter is no longer part of this workspace. Ask another workspace admin to send you a new invite.",
  replaced_by_newer:
    "This invite link was replaced by a newer invite for the same workspace. Review the updated invite before continuing.",
  server_error: "We could not validate this invitation right now. Please try again in a moment.",
};

/** The message for a failure reason; an absent reason counts as "server_error", an unknown one has none. */
export function invitationReasonMessage(reason: string | null | undefined): string | null {
  return REASON_MESSAGES[reason ?? "server_error"] ?? null;
}

const INVITATION_FAILURE_TEXTS = new Set([
  ...Object.entries(REASON_MESSAGES)
    .filter(([reason]) => reason !== "server_error")
    .map(([, text]) => text),
  "Invalid invitation token",
]);

/** Whether a sign-up failure text means the invitation itself can no longer be used. */
export function isInvitationFailure(text: string | null | undefined): boolean {
  return typeof text === "string" && INVITATION_FAILURE_TEXTS.has(text);
}

export type SignupFailure =
  | { kind: "name-taken"; error: string; hint: string }
  | { kind: "login"; message: string }
  | { kind: "invitation-unavailable"; message: string }
  | { kind: "error"; message: string };

export interface SignupFailureInput {
  error: string | null;
  code: string | null;
  next: string | null;
  invitationFlow: boolean;
}

/** Where a refused account creation leads the wizard. */
export function classifySignupFailure({ error, code, next, invitationFlow }: SignupFailureInput): SignupFailure {
  if (code === "organization_name_taken" && !invitationFlow) {
    return {
      kind: "name-taken",
      error: error || "A workspace with this name already exists.",
      hint:
        error ||
        "A workspace with this name already exists. Use the join flow below to recover an invite, request access, or sign in.",
    };
  }
  if (next === "login" && invitationFlow) {
    return { kind: "login", message: error || "Sign in to continue joining this workspace." };
  }
  if (invitationFlow && isInvitationFailure(error)) {
    return { kind: "invitation-unavailable", message: error || "This invitation is no longer available." };
  }
  return { kind: "error", message: error || "Signup failed" };
}
