import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { memberSchema, type WorkspaceMember } from "../../api/workspaceApi";

/** The organization's members for the add-members list; any non-success status is one failure text. */
export async function fetchOrgMemberCandidates(token: string, orgId: string, fetchImpl: typeof fetch = fetch): Promise<WorkspaceMember[]> {
  const response = await fetchImpl(buildApiUrl("orgs", orgId, "members"), { headers: { Authorization: `Bearer ${token}` } });
  if (!response.ok) throw new Error("Failed to fetch org members");
  const parsed = z.object({ members: z.array(memberSchema) }).parse(await response.json());
  return parsed.members.map((member) => ({ ...member, presence: "unknown" }));
}
