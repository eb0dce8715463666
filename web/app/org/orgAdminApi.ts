import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { CorvaneApiError, type JsonValue } from "../../api/request";

// The organization administration calls. Every answer bypasses the HTTP
// cache: these lists change under other people's hands.

export type OrgRole = "owner" | "admin" | "member";

const id = z.union([z.string(), z.number()]).transform(String);
const text = z.string().nullable().optional();

export const orgMemberSchema = z.looseObject({
  id,
  first_name: text,
  last_name: text,
  email: z.string().catch(""),
  role: z.string().catch("member"),
});
export type OrgMember = z.infer<typeof orgMemberSchema>;

export const orgInvitationSchema = z.looseObject({
  id,
  invitee_email: z.string().catch(""),
  status: z.string().catch(""),
  isExpired: z.boolean().catch(true),
  remainingDays: z.number().catch(0),
});
export type OrgInvitation = z.infer<typeof orgInvitationSchema>;

export const accessRequestSchema = z.looseObject({
  id,
  requester_email: z.string().catch(""),
  updated_at: z.number().catch(0),
});
export type AccessRequest = z.infer<typeof accessRequestSchema>;

const sendAnswerSchema = z.object({
  results: z.array(z.looseObject({ email: z.string(), warning: z.string().nullable().optional() })).catch([]),
  failed: z.array(z.looseObject({ email: z.string(), error: z.string().nullable().optional() })).catch([]),
});
export type SendInvitationsAnswer = z.infer<typeof sendAnswerSchema>;

const reviewAnswerSchema = z.looseObject({
  message: z.string().catch(""),
  warning: z.string().nullable().optional(),
});
export type ReviewAnswer = z.infer<typeof reviewAnswerSchema>;

const leaveAnswerSchema = z.looseObject({
  token: z.string().nullable().optional(),
  orgId: z.string().nullable().optional(),
  error: z.string().optional(),
});
export type LeaveAnswer = z.infer<typeof leaveAnswerSchema>;

async function readPayload(response: Response): Promise<JsonValue | null> {
  try {
    return JSON.parse(await response.text()) as JsonValue;
  } catch {
    return null;
  }
}

function errorOf(payload: JsonValue | null): string | null {
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
  const error = payload.error;
  return typeof error === "string" && error !== "" ? error : null;
}

/** One call: a failure raises the answer's `error`, else "HTTP {status}". */
async function call(token: string, method: string, path: string[], body?: unknown): Promise<JsonValue | null> {
  const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
  if (body !== undefined) headers["Content-Type"] = "application/json";
  const response = await fetch(buildApiUrl(...path), {
    method,
    cache: "no-store",
    headers,
    ...(body !== undefined ? { body: JSON.stringify(body) } : {}),
  });
  const payload = response.status === 204 ? null : await readPayload(response);
  if (!response.ok) throw new CorvaneApiError(errorOf(payload) ?? `HTTP ${response.status}`, response.status, payload);
  return payload;
}

export async function listMembers(token: string, orgId: string): Promise<OrgMember[]> {
  const answer = await call(token, "GET", ["orgs", orgId, "memberships"]);
  return z.object({ members: z.array(orgMemberSchema) }).parse(answer).members;
}

export async function listInvitations(token: string): Promise<OrgInvitation[]> {
  const answer = await call(token, "GET", ["invitations"]);
  return z.object({ invitations: z.array(orgInvitationSchema) }).parse(answer).invitations;
}

export async function listAccessRequests(token: string, orgId: string): Promise<AccessRequest[]> {
  const answer = await call(token, "GET", ["orgs", orgId, "workspace-access-requests"]);
  return z.object({ requests: z.array(accessRequestSchema) }).parse(answer).requests;
}

export async function renameOrganization(token: string, orgId: string, name: string): Promise<string> {
  const answer = await call(token, "PATCH", ["orgs", orgId], { name });
  return z.object({ org: z.looseObject({ name: z.string() }) }).parse(answer).org.name;
}

export async function sendInvitations(token: string, orgId: string, emails: string[]): Promise<SendInvitationsAnswer> {
  return sendAnswerSchema.parse(await call(token, "POST", ["invitations", "send"], { orgId, emails }));
}

export async function changeMemberRole(token: string, orgId: string, memberId: string, role: "admin" | "member"): Promise<void> {
  await call(token, "PATCH", ["orgs", orgId, "memberships", memberId, "role"], { role });
}

export async function removeMember(token: string, orgId: string, memberId: string): Promise<void> {
  await call(token, "DELETE", ["orgs", orgId, "memberships", memberId]);
}

export async function transferOwnership(token: string, orgId: string, memberId: string): Promise<void> {
  await call(token, "POST", ["orgs", orgId, "transfer-ownership"], { memberId });
}

export async function revokeInvitation(token: string, invitationId: string): Promise<void> {
  await call(token, "DELETE", ["invitations", invitationId]);
}

export async function approveAccessRequest(token: string, orgId: string, requestId: string): Promise<ReviewAnswer> {
  return reviewAnswerSchema.parse(await call(token, "POST", ["orgs", orgId, "workspace-access-requests", requestId, "approve"]));
}

export async function denyAccessRequest(token: string, orgId: string, requestId: string): Promise<ReviewAnswer> {
  return reviewAnswerSchema.parse(await call(token, "POST", ["orgs", orgId, "workspace-access-requests", requestId, "deny"]));
}

export async function leaveOrganizationRequest(token: string, orgId: string): Promise<LeaveAnswer> {
  return leaveAnswerSchema.parse((await call(token, "POST", ["orgs", orgId, "leave"])) ?? {});
}
