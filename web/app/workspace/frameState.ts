import type { CurrentUser, Organization } from "../../api/workspaceApi";

export interface FrameSessionInput {
  token: string | null;
  tokenOrgId: string | null;
  orgs: readonly Organization[];
  orgsLoaded: boolean;
}

export interface FrameSession {
  /** The organization can be entered: the list is not loaded yet, or it names the organization. */
  accessible: boolean;
  effectiveOrgId: string | null;
  role: string;
}

export function deriveFrameSession({ tokenOrgId, orgs, orgsLoaded }: FrameSessionInput): FrameSession {
  const accessible = tokenOrgId !== null && (!orgsLoaded || orgs.some((org) => org.id === tokenOrgId));
  const effectiveOrgId = accessible ? tokenOrgId : null;
  const role = (effectiveOrgId && orgs.find((org) => org.id === effectiveOrgId)?.role) || "member";
  return { accessible, effectiveOrgId, role };
}

/** The signed-in user's name as the profile button shows it. */
export function displayName(user: CurrentUser): string {
  const name = [user.first_name, user.last_name].filter(Boolean).join(" ").trim();
  return name || user.email || "";
}
