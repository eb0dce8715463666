// Non-React surface of the realtime client; components use "./useRealtimeStatus" for its status.
export { RealtimeClient, AUTH_WATCHDOG_MS, FORCED_RECONNECT_MIN_INTERVAL_MS } from "./realtimeClient";
export type { PresenceState, RealtimeClientOptions, RealtimeLogger } from "./realtimeClient";
export type { ConnectionState, RealtimeStatus } from "./status";
export type { MessageStoreHandler, NotificationHandler, TaskEventHandler } from "./dispatcher";
export type {
  MembershipRole,
  PresenceEntry,
  RealtimeEventMap,
  RealtimeListener,
  Unsubscribe,
  WireRecord,
  WireRecordWithId,
  WorkspaceAccessRevokedEvent,
} from "./events";
export type { MessageBlocksUpdate, TaskServerEvent } from "./serverMessages";
export type { ReadReceipt, ReadReceiptInput } from "./readReceipts";
export type { Clock, PlatformEnvironment, RealtimeSocket, SocketFactory, SocketHandlers } from "./platform";

export { createRealtimeClient, getRealtimeClient } from "./defaultClient";
