// The realtime client's surface; it imports no React (a component that shows the
// connection subscribes through `subscribeStatus` and `getStatus`).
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
