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

const pendingEntrySchema = z.looseObject({
  token: z.string().min(1),
  organizationName: z.string().nullish(),
  inviterName: z.string().nullish(),
  expiresInDays: z.number().nullish(),
});
const pendingSchema = z.looseObject({ invitations: z.array(z.unknown()) });

/** Cards for the entries of a pending-invitations list; an entry without a token cannot be joined and is left out. */
export function invitationCards(entries: readonly unknown[]): PendingInvitationCard[] {
  return entries.flatMap((entry) => {
    const parsed = pendingEntrySchema.safeParse(entry);
    if (!parsed.success) return [];
    const i = parsed.data;
    return [
      {
        token: i.token,
        organizationName: i.organizationName || "this workspace",
        inviterName: i.inviterName || "A team member",
        expiresInDays: i.expiresInDays ?? 0,
      },
    ];
  });
}
export function parsePendingInvitations(answer: unknown): PendingInvitationCard[] {
  return invitationCards(pendingSchema.parse(answer).invitations);
}
export async function loadPendingInvitations(token: string, signal: AbortSignal): Promise<PendingInvitationCard[]> {
  return parsePendingInvitations(await requestJson(buildApiUrl("invitations", "pending"), { token, signal }));
}
