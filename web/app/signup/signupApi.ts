import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { requestJson } from "../../api/request";

// Requests of the sign-up wizard, the organization dialog and password
// reset. Failures raise CorvaneApiError (its payload keeps `code` and `next`).

const idSchema = z.union([z.string(), z.number()]).transform(String);

const emailPreflightSchema = z.looseObject({ next: z.string().optional(), message: z.string().nullable().optional() });
export interface EmailPreflight {
  next: string;
  message: string;
}

export async function emailPreflight(email: string): Promise<EmailPreflight> {
  const answer = emailPreflightSchema.parse(
    await requestJson(buildApiUrl("auth/email-preflight"), {
      method: "POST",
      body: { email: email.trim().toLowerCase() },
      fallbackError: "We could not check this email right now",
    }),
  );
  return { next: answer.next ?? "", message: answer.message ?? "" };
}

const suggestionSchema = z.looseObject({ name: z.string(), slug: z.string() });
const namePreflightSchema = z.looseObject({
  slug: z.string().optional(),
  valid: z.boolean().optional(),
  available: z.boolean().optional(),
  message: z.string().nullable().optional(),
  error: z.string().nullable().optional(),
  suggestions: z.array(suggestionSchema).optional(),
});
export interface NamePreflight {
  slug: string | null;
  valid: boolean;
  available: boolean;
  message: string | null;
  suggestions: { name: string; slug: string }[];
}

export async function organizationNamePreflight(orgName: string): Promise<NamePreflight> {
  const answer = namePreflightSchema.parse(
    await requestJson(buildApiUrl("auth/organization-name-preflight"), { method: "POST", body: { orgName: orgName.trim() } }),
  );
  return {
    slug: answer.slug ?? null,
    valid: answer.valid === true,
    available: answer.valid === true && answer.available === true,
    message: answer.message || answer.error || null,
    suggestions: answer.suggestions ?? [],
  };
}

const signupResultSchema = z.looseObject({
  token: z.string().min(1),
  userId: idSchema,
  orgId: idSchema.nullable().optional(),
  orgName: z.string().nullable().optional(),
  needsWorkspaceRepair: z.boolean().optional(),
});
export interface SignupResult {
  token: string;
  userId: string;
  orgId: string | null;
  orgName: string | null;
  needsWorkspaceRepair: boolean;
}

export async function signup(body: Record<string, string>): Promise<SignupResult> {
  const answer = signupResultSchema.parse(
    await requestJson(buildApiUrl("auth/signup"), { method: "POST", body, fallbackError: "Signup failed" }),
  );
  return {
    token: answer.token,
    userId: answer.userId,
    orgId: answer.orgId ?? null,
    orgName: answer.orgName ?? null,
    needsWorkspaceRepair: answer.needsWorkspaceRepair === true,
  };
}

const sendResultSchema = z.looseObject({
  results: z.array(z.looseObject({ email: z.string(), warning: z.string().nullable().optional() })).optional(),
  failed: z.array(z.looseObject({ email: z.string(), error: z.string().nullable().optional() })).optional(),
});
export interface SendInvitationsResult {
  sent: number;
  warnings: { email: string; warning: string }[];
  failed: { email: string; error: string }[];
}

export async function sendInvitations(token: string, emails: string[], orgId: string): Promise<SendInvitationsResult> {
  const answer = sendResultSchema.parse(
    await requestJson(buildApiUrl("invitations/send"), {
      method: "POST",
      token,
      body: { emails, orgId },
      fallbackError: "Failed to send invitations",
    }),
  );
  const results = answer.results ?? [];
  return {
    sent: results.length,
    warnings: results.flatMap((r) => (r.warning ? [{ email: r.email, warning: r.warning }] : [])),
    failed: (answer.failed ?? []).map((f) => ({ email: f.email, error: f.error || "Failed to send" })),
  };
}

const createdOrgSchema = z.looseObject({
  orgId: idSchema.nullable().optional(),
  orgName: z.string().nullable().optional(),
  token: z.string().nullable().optional(),
  needsWorkspaceRepair: z.boolean().optional(),
});
export interface CreatedOrganization {
  orgId: string | null;
  orgName: string | null;
  token: string | null;
  needsWorkspaceRepair: boolean;
}

export async function createOrganization(token: string, orgName: string, teamSize: string, timezone: string): Promise<CreatedOrganization> {
  const answer = createdOrgSchema.parse(
    await requestJson(buildApiUrl("organizations"), {
      method: "POST",
      token,
      body: { orgName, ...(teamSize ? { teamSize } : {}), timezone },
      fallbackError: "Failed to create organization",
    }),
  );
  return {
    orgId: answer.orgId ?? null,
    orgName: answer.orgName ?? null,
    token: answer.token || null,
    needsWorkspaceRepair: answer.needsWorkspaceRepair === true,
  };
}

export async function requestWorkspaceAccess(email: string, workspaceIdentifier: string): Promise<string | null> {
  const answer = z.looseObject({ message: z.string().nullable().optional() }).parse(
    await requestJson(buildApiUrl("workspace-access/request"), {
      method: "POST",
      body: { email: email.trim().toLowerCase(), workspaceIdentifier: workspaceIdentifier.trim() },
      fallbackError: "Failed to request workspace access",
    }),
  );
  return answer.message || null;
}
