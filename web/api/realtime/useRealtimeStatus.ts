import { useCallback, useSyncExternalStore } from "react";
import { getRealtimeClient } from "./defaultClient";
import type { RealtimeClient } from "./realtimeClient";
import type { RealtimeStatus } from "./status";

/** The connection's current status; the component re-renders when it changes. */
export function useRealtimeStatus(client: RealtimeClient = getRealtimeClient()): RealtimeStatus {
  const subscribe = useCallback((onChange: () => void) => client.subscribeStatus(onChange), [client]);
  const getSnapshot = useCallback(() => client.getStatus(), [client]);
  return useSyncExternalStore(subscribe, getSnapshot, getSnapshot);
}
