// What the pending-invitations / no-workspace screen shows. Pure.

export type InvitationScreenMode = "pending-invitations" | "no-workspaces";

export interface PendingInvitationCard {
  token: string;
  organizationName: string;
  inviterName: string;
  expiresInDays: number;
}

export interface RepairOrganization {
  id: string;
  name: string;
  role: string;
}

export interface RecoveryNotice {
  title: string;
  description: string;
}

export function recoveryNotice(source: string | null, name: string | null): RecoveryNotice | null {
  if (source === "signup") {
    const who = name ? `${name} was` : "Your workspace was";
    return {
      title: "Workspace created, setup still running",
      description: `${who} created successfully, but setup hit a temporary issue. Sign in stays active, and this screen will show the workspace again once repair finishes.`,
    };
  }
  if (source === "create-org") {
    const who = name ? `${name} was` : "Your organization was";
    return {
      title: "Organization created, setup still running",
      description: `${who} created successfully, but setup hit a temporary issue. It will appear here again once repair finishes.`,
    };
  }
  return null;
}

export type ScreenFocus = "pending" | "repair" | "choose";

export function screenFocus(mode: InvitationScreenMode, notice: RecoveryNotice | null): ScreenFocus {
  if (mode === "pending-invitations") return "pending";
  return notice ? "repair" : "choose";
}

export const SCREEN_HEADER: Record<ScreenFocus, { eyebrow: string; title: string; description: string }> = {
  repair: {
    eyebrow: "Workspace repair",
    title: "Your workspace is still being prepared",
    description:
      "Your account and workspace were created successfully. Corvane is still finishing setup, so this page is focused on repair status first. Other recovery options are still available below if you need them.",
  },
  choose: {
    eyebrow: "Workspace access",
    title: "Choose how you want to continue",
    description: "Decide whether you want to join an existing workspace or start a new one. You can switch paths at any time on this screen.",
  },
  pending: {
    eyebrow: "Pending invitations",
    title: "Choose an invitation",
    description:
      "Select the workspace you want to join. Each invitation is kept separate so you can choose the right organization explicitly.",
  },
};

export function roleLabel(role: string): string {
  if (role === "owner") return "Owner";
  if (role === "admin") return "Admin";
  return "Member";
}

export function canHelpRepair(role: string): boolean {
  return role === "owner" || role === "admin";
}

export function inviteBadge(count: number): string | null {
  if (count <= 0) return null;
  return count === 1 ? "1 invite" : `${count} invites`;
}
