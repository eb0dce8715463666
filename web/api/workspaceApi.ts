import { z } from "zod";
import { buildApiUrl } from "./buildUrl";
import { chatApi } from "./chatApiClient";
import type { Channel } from "./chat/channels";
import { isCorvaneApiError, requestJson } from "./request";
import { requestWithTimeout } from "./requestWithTimeout";

// The requests of the workspace frame and the workspace chooser (main API).

/** A failed status from one of the workspace loaders' plain requests. */
export class WorkspaceLoadStatusError extends Error {
  override readonly name = "WorkspaceLoadStatusError";
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.status = status;
  }
}

/** The HTTP status a failed workspace request carries, or null for a transport or parse failure. */
export function httpStatusOf(error: unknown): number | null {
  if (isCorvaneApiError(error) || error instanceof WorkspaceLoadStatusError) return error.status;
  return null;
}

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

export interface UserOrganizations {
  orgs: Organization[];
  repairNeededOrganizations: Organization[];
}

const orgListSchema = z.array(z.unknown()).nullish().transform((value) => value ?? []);
const userOrgsSchema = z.object({ orgs: z.array(z.unknown()), repairNeededOrganizations: orgListSchema });

function validEntries(entries: readonly unknown[], log: Pick<Console, "warn">): Organization[] {
  return entries.flatMap((entry) => {
    const parsed = organizationSchema.safeParse(entry);
    if (parsed.success) return [parsed.data];
    // One bad entry must not cost the user every other workspace.
    log.warn("[MainApp] Skipping a malformed organization entry:", entry);
    return [];
  });
}

/** An answer without an `orgs` list fails; a malformed entry is skipped and logged. */
export function parseUserOrganizations(answer: unknown, log: Pick<Console, "warn"> = console): UserOrganizations {
  const parsed = userOrgsSchema.parse(answer);
  return {
    orgs: validEntries(parsed.orgs, log),
    repairNeededOrganizations: validEntries(parsed.repairNeededOrganizations, log),
  };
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

export async function fetchOrgDetails(token: string, orgId: string): Promise<{ name: string | null }> {
  const response = await fetch(buildApiUrl("orgs", orgId), { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new WorkspaceLoadStatusError("Failed to load org details", response.status);
  const answer: unknown = await response.json();
  const parsed = z.object({ org: z.looseObject({ name: z.string().nullable().optional() }) }).parse(answer);
  return { name: parsed.org.name ?? null };
}

export const USER_ORGANIZATIONS_FALLBACK = "Failed to load user organizations";

/** The account's organizations; the one reader of "/user/orgs", for the frame and the chooser alike. */
export async function fetchUserOrganizations(token: string, fallbackError = USER_ORGANIZATIONS_FALLBACK): Promise<UserOrganizations> {
  const answer = await requestJson(buildApiUrl("user", "orgs"), { token, cache: "no-store", fallbackError });
  return parseUserOrganizations(answer);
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
