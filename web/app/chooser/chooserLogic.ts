import type { Organization } from "../../api/workspaceApi";

export function roleLabel(role: string | null | undefined): string {
  if (role === "owner") return "Owner";
  if (role === "admin") return "Admin";
  return "Member";
}

/** The repair notice: the one workspace by name, or how many there are. */
export function repairLine(repairOrgs: readonly Organization[]): string | null {
  if (repairOrgs.length === 0) return null;
  const [only] = repairOrgs;
  if (repairOrgs.length === 1 && only) return `${only.name} is still being prepared.`;
  return `${repairOrgs.length} workspaces are still being prepared.`;
}

export const LOAD_FALLBACK = "Failed to load your workspaces.";
export const OPEN_FALLBACK = "Corvane could not open that workspace. Please try again.";
