import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { requestJson } from "../../api/request";
import type { PendingInvitationCard, RepairOrganization } from "./invitationScreenRules";

// The three loads of the no-workspace page, each cancellable.

const userSchema = z.looseObject({ user: z.looseObject({ email: z.string().optional() }) });
export async function loadUserEmail(token: string, signal: AbortSignal): Promise<string> {
  return userSchema.parse(await requestJson(buildApiUrl("auth/me"), { token, signal })).user.email ?? "";
}

const repairSchema = z.looseObject({
  repairNeededOrganizations: z
    .array(z.looseObject({ id: z.union([z.string(), z.number()]).transform(String), name: z.string(), role: z.string().optional() }))
    .nullish(),
});
export async function loadRepairOrganizations(token: string, signal: AbortSignal): Promise<RepairOrganization[]> {
  const answer = repairSchema.parse(await requestJson(buildApiUrl("user", "orgs"), { token, signal, cache: "no-store" }));
  return (answer.repairNeededOrganizations ?? []).map((o) => ({ id: o.id, name: o.name, role: o.role ?? "member" }));
}

const pendingSchema = z.looseObject({
  invitations: z.array(
    z.looseObject({
      token: z.string(),
      organizationName: z.string().nullish(),
      inviterName: z.string().nullish(),
      expiresInDays: z.number().nullish(),
    }),
  ),
});
export function parsePendingInvitations(answer: unknown): PendingInvitationCard[] {
  return pendingSchema.parse(answer).invitations.map((i) => ({
    token: i.token,
    organizationName: i.organizationName || "this workspace",
    inviterName: i.inviterName || "A team member",
    expiresInDays: i.expiresInDays ?? 0,
  }));
}
export async function loadPendingInvitations(token: string, signal: AbortSignal): Promise<PendingInvitationCard[]> {
  return parsePendingInvitations(await requestJson(buildApiUrl("invitations", "pending"), { token, signal }));
}
