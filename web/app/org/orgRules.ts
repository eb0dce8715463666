import type { OrgInvitation, OrgMember, ReviewAnswer, SendInvitationsAnswer } from "./orgAdminApi";

// Decisions of the organization settings dialog, apart from React.

export const WORKSPACE_NAME_MAX = 80;
/** The field takes one character more than allowed, so the rule can say why. */
export const WORKSPACE_NAME_FIELD_MAX = WORKSPACE_NAME_MAX + 1;

// The service trims and collapses the same ASCII white space, so both sides
// agree on what is saved and how long it is.
const SPACE_RUN = /[ \t\n\v\f\r]+/g;

export function normaliseWorkspaceName(raw: string): string {
  return raw.replace(SPACE_RUN, " ").replace(/^ | $/g, "");
}

/** Characters as a person counts them (code points, not UTF-16 units). */
export function nameLength(name: string): number {
  return [...name].length;
}

export function workspaceNameError(normalised: string): string | null {
  if (normalised === "") return "Workspace name is required";
  if (nameLength(normalised) > WORKSPACE_NAME_MAX) return "Workspace name must be 80 characters or fewer";
  return null;
}

export function isManager(role: string): boolean {
  return role === "owner" || role === "admin";
}

export type MemberAction = "makeAdmin" | "makeMember" | "transfer" | "remove";

export function memberActions(viewerRole: string, targetRole: string, isSelf: boolean): MemberAction[] {
  if (isSelf) return [];
  if (viewerRole === "owner") {
    if (targetRole === "member") return ["makeAdmin", "transfer", "remove"];
    if (targetRole === "admin") return ["makeMember", "transfer", "remove"];
    return [];
  }
  if (viewerRole === "admin" && targetRole === "member") return ["remove"];
  return [];
}

export function isLastOwner(viewerRole: string, membersLoaded: boolean, members: readonly OrgMember[], currentUserId: string | null): boolean {
  if (viewerRole !== "owner" || !membersLoaded) return false;
  const owners = members.filter((member) => member.role === "owner");
  return owners.length === 1 && owners[0]?.id === currentUserId;
}

export function memberDisplayName(member: Pick<OrgMember, "first_name" | "last_name" | "email">): string {
  const name = `${member.first_name ?? ""} ${member.last_name ?? ""}`.trim();
  return name || member.email;
}

export function initials(member: Pick<OrgMember, "first_name" | "last_name" | "email">): string {
  const first = member.first_name ? [...member.first_name][0] ?? "" : ([...member.email][0] ?? "").toUpperCase();
  const last = member.last_name ? [...member.last_name][0] ?? "" : "";
  return `${first}${last}`;
}

export function roleLabel(role: string): string {
  return role ? role[0]!.toUpperCase() + role.slice(1) : role;
}

export function expiresText(days: number): string {
  return `Expires in ${days} ${days === 1 ? "day" : "days"}`;
}

export function visibleInvitations(invitations: readonly OrgInvitation[]): OrgInvitation[] {
  return invitations.filter((invitation) => invitation.status === "pending" && !invitation.isExpired);
}

// Invitation form.

export interface InviteResult {
  email: string;
  success: boolean;
  /** The warning of a success, or the error of a failure. */
  note: string | null;
}

export function inviteResults(answer: SendInvitationsAnswer): InviteResult[] {
  return [
    ...answer.results.map((entry) => ({ email: entry.email, success: true, note: entry.warning ?? null })),
    ...answer.failed.map((entry) => ({ email: entry.email, success: false, note: entry.error ?? null })),
  ];
}

export function resultTag(result: InviteResult): "Updated" | "Sent" | "Not sent" {
  if (!result.success) return "Not sent";
  return result.note ? "Updated" : "Sent";
}

export function resultLine(result: InviteResult): string {
  if (!result.success) return result.note || "Invitation failed";
  return result.note ? `Invitation sent. ${result.note}` : "Invitation sent";
}

const EMAIL = /^[^\s@<>,;"]+@[^\s@<>,;".]+(\.[^\s@<>,;".]+)+$/;

export function isValidEmail(value: string): boolean {
  return EMAIL.test(value.trim());
}

/** The form's errors, one line per bad row ("Email 2: ..."). */
export function inviteRowErrors(rows: readonly string[]): string[] {
  if (rows.length === 0) return ["At least one email is required"];
  return rows.flatMap((row, index) => (isValidEmail(row) ? [] : [`Email ${index + 1}: Please enter a valid email address`]));
}

export function addressesToSend(rows: readonly string[]): string[] {
  return rows.map((row) => row.trim().toLowerCase()).filter((row) => row !== "");
}

export function sendButtonLabel(rowCount: number, sending: boolean): string {
  if (sending) return "Sending Invitations...";
  return rowCount === 1 ? "Send Invitation" : `Send ${rowCount} Invitations`;
}

export function reviewNotice(answer: ReviewAnswer): string {
  return answer.warning ? `${answer.message} ${answer.warning}` : answer.message;
}
