import { DESTINATION_PATHS, resolveDestination, type AccessCheckOptions, type AccessResult } from "./accessCheck";
import { navigateTo } from "./navigation";
import { runSessionHooks } from "./sessionHooks";
import { sessionStore } from "./sessionState";
import { storeSessionToken } from "./storage";

export interface TransitionDeps {
  checkAccess?: (options: AccessCheckOptions) => Promise<AccessResult>;
}

/**
 * Installs a new token after any change of workspace (switch, leave, accepted
 * invitation, new organization, revoked access) and lets the destination
 * decision pick the next screen. Every navigation replaces the history entry,
 * and the destination carries no channel, view, board or dialog parameters.
 */
export async function onSessionTransition(token: string, orgId: string | null, deps: TransitionDeps = {}): Promise<void> {
  sessionStore.setState({ transitioning: true });
  try {
    runSessionHooks(
      "resetMessageStore",
      "resetTaskStore",
      "resetCallState",
      "disconnectRealtime",
      "clearThreadAndComposer",
      "closeFrameDialogs",
    );
    sessionStore.setState({ token });
    storeSessionToken(token, orgId);
    const destination = await resolveDestination(orgId, deps.checkAccess);
    navigateTo(DESTINATION_PATHS[destination], { replace: true });
  } finally {
    sessionStore.setState({ transitioning: false });
  }
}
