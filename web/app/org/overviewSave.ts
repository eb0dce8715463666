import { failureMessage } from "../../api/request";
import { normaliseWorkspaceName, workspaceNameError } from "./orgRules";

export interface SaveNameDeps {
  rename(name: string): Promise<string>;
  reloadOrganizations(): Promise<void>;
}

export interface SaveNameOutcome {
  /** The name to put in the field after a save. */
  name?: string;
  notice: { text: string; destructive: boolean };
}

/** The overview's save: rules first, then the rename and a reload of the organization list. */
export async function saveWorkspaceName(field: string, currentName: string, deps: SaveNameDeps): Promise<SaveNameOutcome> {
  const name = normaliseWorkspaceName(field);
  const ruleError = workspaceNameError(name);
  if (ruleError) return { notice: { text: ruleError, destructive: true } };
  if (name === normaliseWorkspaceName(currentName)) return { notice: { text: "Workspace name is already up to date.", destructive: false } };
  let saved: string;
  try {
    saved = await deps.rename(name);
  } catch (error) {
    return { notice: { text: failureMessage(error, "Failed to update workspace name"), destructive: true } };
  }
  try {
    await deps.reloadOrganizations();
  } catch (error) {
    console.error("[OrgOverviewTab] Workspace name saved but refresh failed:", error);
  }
  return { name: saved, notice: { text: "Workspace name updated.", destructive: false } };
}
