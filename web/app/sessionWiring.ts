import { getRealtimeClient } from "../api/realtime";
import { handleWorkspaceAccessRevoked } from "../api/session/accessRevoked";
import { registerSessionHook } from "../api/session/sessionHooks";

/** Connects the session operations with the one realtime client; run once at start. */
export function wireSessionToRealtime(): void {
  const realtime = getRealtimeClient();
  registerSessionHook("disconnectRealtime", () => realtime.disconnect());
  realtime.onWorkspaceAccessRevoked((event) => void handleWorkspaceAccessRevoked(event));
}
