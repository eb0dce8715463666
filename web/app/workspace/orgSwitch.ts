import { switchWorkspace } from "../../api/session/orgSwitch";
import { sessionStore } from "../../api/session/sessionState";
import { tokenOrgId } from "../../api/session/tokens";
import { workspaceStore } from "./workspaceStore";

/** Switches the workspace with the frame's current token, names and theme; answers whether it worked. */
export function handleOrgSwitch(orgId: string): Promise<boolean> {
  const { token } = sessionStore.getState();
  const { orgs, theme } = workspaceStore.getState();
  return switchWorkspace(orgId, {
    token,
    activeOrgId: tokenOrgId(token),
    orgName: orgs.find((org) => org.id === orgId)?.name ?? null,
    isDark: theme === "dark",
    bgColor: getComputedStyle(document.body).backgroundColor,
  });
}
