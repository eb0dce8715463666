import type { InvitationDetails } from "../../api/invitations";
import { invitationReasonMessage } from "../signup/invitationReasons";

// What an invitation link opened inside the workspace leads to. Pure.

export type PromptAction = "accept" | "sign_out" | "switch_org" | "use_replacement";

export interface InvitationPrompt {
  token: string;
  title: string;
  description: string;
  confirmLabel: string;
  cancelLabel: string | null;
  actionable: boolean;
  action: PromptAction | null;
  targetOrgId: string | null;
  replacementToken: string | null;
}

export type ArrivalDecision = { kind: "accept" } | { kind: "prompt"; prompt: InvitationPrompt };

export interface ArrivalInput {
  token: string;
  /** null when the validation request failed. */
  details: InvitationDetails | null;
  userEmail: string;
  activeOrgId: string | null;
  formatDate(seconds: number): string;
}

function prompt(token: string, fields: Partial<InvitationPrompt> & Pick<InvitationPrompt, "title" | "description" | "confirmLabel">): ArrivalDecision {
  return {
    kind: "prompt",
    prompt: { token, cancelLabel: null, actionable: false, action: null, targetOrgId: null, replacementToken: null, ...fields },
  };
}

export function decideArrival({ token, details, userEmail, activeOrgId, formatDate }: ArrivalInput): ArrivalDecision {
  if (!details) {
    return prompt(token, { title: "Invitation Unavailable", description: "This invitation could not be validated right now.", confirmLabel: "Dismiss" });
  }
  const organization = details.organizationName || "this workspace";
  if (!details.valid && details.replacementToken) {
    return prompt(token, {
      title: "Use the newer invite?",
      description: `This invite link was replaced by a newer invite for ${organization}. Continue with the updated invite now?`,
      confirmLabel: "Use Newer Invite",
      cancelLabel: "Dismiss",
      actionable: true,
      action: "use_replacement",
      replacementToken: details.replacementToken,
    });
  }
  if (!details.valid) {
    return prompt(token, {
      title: "Invitation Unavailable",
      description: invitationReasonMessage(details.reason) ?? invitationReasonMessage(null) ?? "",
      confirmLabel: "Dismiss",
    });
  }
  const invited = (details.email ?? "").toLowerCase();
  if (invited && invited !== userEmail.toLowerCase()) {
    return prompt(token, {
      title: "Wrong Account for Invitation",
      description: `This invitation was sent to ${invited}. Sign out and continue with that account to accept it.`,
      confirmLabel: "Sign Out and Continue",
      cancelLabel: "Dismiss",
      actionable: true,
      action: "sign_out",
    });
  }
  if (details.alreadyMember) {
    const when = details.acceptedAt ? formatDate(details.acceptedAt) : null;
    if (details.organizationId && details.organizationId === activeOrgId) {
      return prompt(token, {
        title: `You're already in ${organization}`,
        description: when ? `You already joined ${organization} on ${when}.` : `You already joined ${organization}.`,
        confirmLabel: "Continue",
      });
    }
    const known = Boolean(details.organizationId);
    return prompt(token, {
      title: `Open ${organization}?`,
      description: when ? `You already joined ${organization} on ${when}. Open it now?` : `You are already a member of ${organization}. Open it now?`,
      confirmLabel: known ? "Open Workspace" : "Continue",
      cancelLabel: known ? "Dismiss" : null,
      actionable: known,
      action: known ? "switch_org" : null,
      targetOrgId: details.organizationId,
    });
  }
  return { kind: "accept" };
}

/** Shown only when accepting a new invitation at once failed. */
export function joinPrompt(token: string, details: InvitationDetails): InvitationPrompt {
  const organization = details.organizationName || "this workspace";
  return {
    token,
    title: `Join ${organization}?`,
    description: `${details.inviterName || "A team member"} invited you to join ${organization}. Confirm to accept the invitation.`,
    confirmLabel: "Join Workspace",
    cancelLabel: "Cancel",
    actionable: true,
    action: "accept",
    targetOrgId: details.organizationId,
    replacementToken: null,
  };
}
