import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { chatApi } from "../../api/chatApiClient";
import type { Channel } from "../../api/chat/channels";
import { requestJson } from "../../api/request";
import { requestWithTimeout } from "../../api/requestWithTimeout";
import { WorkspaceLoadStatusError } from "./retryPolicy";

const id = z.union([z.string(), z.number()]).transform(String);

export const currentUserSchema = z.looseObject({
  id: id.optional(),
  first_name: z.string().nullable().optional(),
  last_name: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});
export type CurrentUser = z.infer<typeof currentUserSchema>;

export const organizationSchema = z.looseObject({
  id,
  name: z.string().catch(""),
  role: z.string().nullable().optional(),
});
export type Organization = z.infer<typeof organizationSchema>;

const userOrgsSchema = z.object({
  orgs: z.array(organizationSchema).catch([]),
  repairNeededOrganizations: z.array(organizationSchema).catch([]),
});
export type UserOrganizations = z.infer<typeof userOrgsSchema>;

export function parseUserOrganizations(answer: unknown): UserOrganizations {
  return userOrgsSchema.parse(answer);
}

export const memberSchema = z.looseObject({
  id,
  first_name: z.string().nullable().optional(),
  last_name: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});
export type WorkspaceMember = z.infer<typeof memberSchema> & { presence: string };

const invitationSchema = z.looseObject({});
export type PendingInvitation = z.infer<typeof invitationSchema>;

export async function fetchCurrentUser(token: string, signal?: AbortSignal): Promise<CurrentUser> {
  const answer = await requestJson(buildApiUrl("auth/me"), {
    token,
    fallbackError: "Failed to load user profile",
    ...(signal ? { signal } : {}),
  });
  return z.object({ user: currentUserSchema }).parse(answer).user;
}

async function getOrStatusError(url: string, token: string, message: string, init: RequestInit = {}): Promise<unknown> {
  const response = await fetch(url, { ...init, headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new WorkspaceLoadStatusError(message, response.status);
  return response.json() as Promise<unknown>;
}

export async function fetchOrgDetails(token: string, orgId: string): Promise<{ name: string | null }> {
  const answer = await getOrStatusError(buildApiUrl("orgs", orgId), token, "Failed to load org details");
  const parsed = z.object({ org: z.looseObject({ name: z.string().nullable().optional() }) }).parse(answer);
  return { name: parsed.org.name ?? null };
}

export async function fetchUserOrganizations(token: string): Promise<UserOrganizations> {
  const answer = await getOrStatusError(buildApiUrl("user", "orgs"), token, "Failed to load user organizations", {
    cache: "no-store",
  });
  return userOrgsSchema.parse(answer);
}

export async function fetchPendingInvitations(token: string): Promise<PendingInvitation[]> {
  const answer = await requestJson(buildApiUrl("invitations", "pending"), {
    token,
    fallbackError: "Failed to load pending invitations",
  });
  return z.object({ invitations: z.array(invitationSchema) }).parse(answer).invitations;
}

export async function fetchOrgMembers(token: string, orgId: string): Promise<WorkspaceMember[]> {
  const response = await requestWithTimeout(`/orgs/${encodeURIComponent(orgId)}/members`, token);
  const parsed = z.object({ members: z.array(memberSchema) }).parse(await response.json());
  return parsed.members.map((member) => ({ ...member, presence: "unknown" }));
}

export function listChannels(token: string): Promise<Channel[]> {
  return chatApi.listChannels({ token });
}

export function displayName(user: CurrentUser): string {
  const name = [user.first_name, user.last_name].filter(Boolean).join(" ").trim();
  return name || user.email || "";
}
