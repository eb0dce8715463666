import type { InvitationDetails } from "../../api/invitations";

// The sign-in screen's invitation mode: which invitation the person holds and
// what that changes on the screen and in the call. Pure.

/** "held": already a member; "used": accepted before; "new": to be joined; "none": no invitation shown. */
export type InviteKind = "held" | "used" | "new" | "none";

export function inviteKind(details: InvitationDetails | null): InviteKind {
  if (!details) return "none";
  const named = Boolean(details.organizationName);
  if (details.valid && details.alreadyMember && named) return "held";
  if (!details.valid && details.reason === "already_used" && details.userExists && named) return "used";
  return details.valid ? "new" : "none";
}

const HEADINGS: Record<InviteKind, [string, string]> = {
  held: ["Sign in to continue", "Switch to the invited workspace"],
  used: ["Sign in to continue", "Open the workspace with the invited account"],
  new: ["Sign in to accept", "Log in to join the workspace"],
  none: ["Welcome back", "Continue where you left off"],
};

export function inviteHeading(kind: InviteKind): [string, string] {
  return HEADINGS[kind];
}

/** Joining goes through "/auth/login-with-invite" unless the invitation is one already held or used. */
export function usesInviteLogin(inviteToken: string | null, kind: InviteKind): boolean {
  return Boolean(inviteToken) && kind !== "held" && kind !== "used";
}

/** The address the e-mail field is locked to, if any. */
export function lockedEmail(inviteToken: string | null, details: InvitationDetails | null, emailParam: string): string | null {
  if (!inviteToken) return null;
  return details?.email || emailParam || null;
}

/** Whether a fresh session must first ask "Open invited workspace?". */
export function asksToOpenInvited(kind: InviteKind, details: InvitationDetails | null, answeredOrgId: string | null): boolean {
  return (kind === "held" || kind === "used") && Boolean(details?.organizationId) && answeredOrgId !== details?.organizationId;
}
