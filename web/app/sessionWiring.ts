import { getRealtimeClient } from "../api/realtime";
import { handleWorkspaceAccessRevoked } from "../api/session/accessRevoked";
import { registerSessionHook } from "../api/session/sessionHooks";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { isLeavingOrganization } from "./org/leaveOrganization";

/** Connects the session operations with the one realtime client; run once at start. */
export function wireSessionToRealtime(): void {
  const realtime = getRealtimeClient();
  registerSessionHook("disconnectRealtime", () => realtime.disconnect());
  // The service closes the socket with 4001 when the token is no longer good:
  // the same end as a 401 answer.
  realtime.setSessionInvalidHandler(onSessionInvalid);
  // Leaving a workspace brings this event as well as the leave answer; the
  // answer's session wins, so the event is ignored while the leave runs.
  realtime.onWorkspaceAccessRevoked((event) => {
    if (!isLeavingOrganization(event.orgId)) void handleWorkspaceAccessRevoked(event);
  });
}
