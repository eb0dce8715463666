import { hideOrgSwitchSplash, showOrgSwitchSplashFor, ORG_SWITCHING_KEY } from "../../assets/splash";
import { isCorvaneApiError } from "../request";
import { switchOrg } from "./authApi";
import { onSessionInvalid } from "./sessionOperations";
import { sessionStore } from "./sessionState";
import { onSessionTransition } from "./transition";

export interface OrgSwitchContext {
  token: string | null;
  activeOrgId: string | null;
  /** The target's name in the loaded organization list, when known. */
  orgName: string | null;
  isDark: boolean;
  /** The page's current background, so the splash matches what the user sees. */
  bgColor: string;
  now?: () => number;
}

function endSwitch(): void {
  localStorage.removeItem(ORG_SWITCHING_KEY);
  hideOrgSwitchSplash(document);
}

/** Switches the active workspace from inside the workspace; answers whether it worked. */
export async function switchWorkspace(orgId: string, context: OrgSwitchContext): Promise<boolean> {
  const { token } = context;
  if (!token) return false;
  if (orgId === context.activeOrgId) return true;

  const record = { orgName: context.orgName, bgColor: context.bgColor, isDark: context.isDark };
  localStorage.setItem(ORG_SWITCHING_KEY, JSON.stringify(record));
  showOrgSwitchSplashFor(document, record);

  let switched;
  try {
    switched = await switchOrg(token, orgId);
  } catch (error) {
    if (isCorvaneApiError(error) && error.status === 401) {
      endSwitch();
      onSessionInvalid();
      return false;
    }
    console.error("[MainApp] Failed to switch org:", isCorvaneApiError(error) ? error.message : error);
    endSwitch();
    return false;
  }

  // Loads still in flight for the old workspace must not land in the new one.
  const now = context.now ?? Date.now;
  sessionStore.setState({ switchMarker: `transition:${switched.orgId}:${now()}` });
  try {
    await onSessionTransition(switched.token, switched.orgId);
  } finally {
    endSwitch();
  }
  return true;
}
