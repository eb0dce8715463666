import { heartbeatDelayMs, reconnectDelayMs, type RandomSource } from "./backoff";
import {
  dispatchServerMessage,
  reportProcessingFailure,
  type LogLevel,
  type MessageStoreHandler,
  type NotificationHandler,
  type TaskEventHandler,
} from "./dispatcher";
import type { Unsubscribe } from "./events";
import {
  SOCKET_CONNECTING,
  SOCKET_OPEN,
  OneShotTimer,
  browserEnvironment,
  browserSocketFactory,
  systemClock,
  systemTimeZone,
  type Clock,
  type PlatformEnvironment,
  type RealtimeSocket,
  type SocketCloseInfo,
  type SocketFactory,
} from "./platform";
import { normaliseReadReceipt, queueReadReceipt, type ReadReceipt, type ReadReceiptInput } from "./readReceipts";
import { parsePresenceBatch } from "./serverMessages";
import { sameStatus, toRealtimeStatus, type ConnectionState, type RealtimeStatus } from "./status";
import { RealtimeSubscriptions } from "./subscriptions";

export const AUTH_WATCHDOG_MS = 8000;
export const FORCED_RECONNECT_MIN_INTERVAL_MS = 750;

export type PresenceState = "online" | "away";
export type RealtimeLogger = Pick<Console, "info" | "warn" | "error">;

export interface RealtimeClientOptions {
  /** The chat service's socket address; a function is read at every connect. */
  url: string | (() => string);
  timeZone?: () => string;
  createSocket?: SocketFactory;
  clock?: Clock;
  random?: RandomSource;
  environment?: PlatformEnvironment;
  logger?: RealtimeLogger;
  onStateChange?: (state: ConnectionState) => void;
}

const WORKSPACE_REVOKED_CODE = 4003;
const WORKSPACE_REVOKED_REASON = "Workspace access revoked";
const SESSION_INVALID_CODE = 4001;
const SESSION_INVALID_REASON = "Session invalidated";

export class RealtimeClient extends RealtimeSubscriptions {
  private socket: RealtimeSocket | null = null;
  private token: string | null = null;
  private authenticated = false;
  private generation = 0;
  private state: ConnectionState = "idle";
  private status: RealtimeStatus = { state: "idle" };
  private readonly subscribedChannels = new Set<string>();
  private readonly pendingReadReceipts = new Map<string, ReadReceipt>();
  private presence: PresenceState = "online";
  private reconnectAttempt = 0;
  private manuallyDisconnected = false;
  private lastForcedReconnectAt: number | null = null;
  private readonly authWatchdog: OneShotTimer;
  private readonly reconnectTimer: OneShotTimer;
  private readonly heartbeatTimer: OneShotTimer;
  private readonly reconnectListeners = new Set<() => void>();
  private readonly statusListeners = new Set<() => void>();
  private messageStore: MessageStoreHandler | null = null;
  private taskEvents: TaskEventHandler | null = null;
  private notifications: NotificationHandler | null = null;
  private sessionInvalid: (() => void) | null = null;

  private readonly resolveUrl: () => string;
  private readonly timeZone: () => string;
  private readonly createSocket: SocketFactory;
  private readonly clock: Clock;
  private readonly random: RandomSource;
  private readonly environment: PlatformEnvironment;
  private readonly logger: RealtimeLogger;
  private readonly detachEnvironment: () => void;

  constructor(private readonly options: RealtimeClientOptions) {
    super();
    const { url } = options;
    this.resolveUrl = typeof url === "function" ? url : () => url;
    this.timeZone = options.timeZone ?? systemTimeZone;
    this.createSocket = options.createSocket ?? browserSocketFactory;
    this.clock = options.clock ?? systemClock;
    this.random = options.random ?? Math.random;
    this.environment = options.environment ?? browserEnvironment;
    this.logger = options.logger ?? console;
    this.authWatchdog = new OneShotTimer(this.clock);
    this.reconnectTimer = new OneShotTimer(this.clock);
    this.heartbeatTimer = new OneShotTimer(this.clock);
    this.detachEnvironment = this.environment.subscribe({
      online: () => this.forceReconnect("browser-online"),
      // The socket is left to fail by itself; a reconnect then waits for "online".
      offline: () => this.setState("offline"),
      visibilityChange: () => this.handleVisibilityChange(),
    });
  }

  // ---- public operations ----

  connect(token: string): void {
    if (this.socketIsLive() && token === this.token) return;
    this.token = token;
    this.manuallyDisconnected = false;
    this.authenticated = false;
    const generation = ++this.generation;
    this.reconnectTimer.stop();
    this.authWatchdog.stop();
    this.heartbeatTimer.stop();
    this.dropSocket(1000, "Reconnecting");

    this.setState(this.reconnectAttempt > 0 ? "reconnecting" : "connecting");
    this.log("info", "Connecting");
    const current = () => generation === this.generation;
    try {
      this.socket = this.createSocket(this.resolveUrl(), {
        onOpen: () => current() && this.handleOpen(generation),
        onMessage: (data) => current() && this.handleFrame(data),
        onClose: (info) => current() && this.handleClose(info),
        onError: (info) => this.log("error", "Socket error event fired", { eventType: info.type }),
      });
    } catch (error) {
      // A socket that cannot even be created would otherwise leave the client "connecting" for good.
      this.log("error", "Socket could not be created", { error });
      this.scheduleReconnect("socket-create-failed");
    }
  }

  disconnect(): void {
    this.manuallyDisconnected = true;
    this.generation++;
    this.authWatchdog.stop();
    this.reconnectTimer.stop();
    this.token = null;
    this.authenticated = false;
    this.reconnectAttempt = 0;
    this.heartbeatTimer.stop();
    this.subscribedChannels.clear();
    this.pendingReadReceipts.clear();
    if (this.socket) this.log("info", "Disconnecting socket");
    this.dropSocket(1000, "Client disconnect");
    this.setState("closed");
  }

  forceReconnect(reason = "manual"): void {
    if (this.token === null || this.manuallyDisconnected) return;
    const now = this.clock.now();
    if (
      reason !== "manual" &&
      this.lastForcedReconnectAt !== null &&
      now - this.lastForcedReconnectAt < FORCED_RECONNECT_MIN_INTERVAL_MS
    ) {
      return;
    }
    this.lastForcedReconnectAt = now;
    this.log("info", "Forcing reconnect", { reason });
    this.reconnectTimer.stop();
    this.reconnectAttempt = 0;
    this.generation++;
    this.authenticated = false;
    this.heartbeatTimer.stop();
    this.authWatchdog.stop();
    this.dropSocket(1000, `Reconnect: ${reason}`);
    this.setState("connecting");
    this.connect(this.token);
  }

  joinChannel(channelId: string): void {
    this.subscribedChannels.add(channelId);
    if (this.canSend() && this.token !== null) this.sendJoin(channelId, this.token);
  }

  markChannelAsRead(channelId: string, receipt: ReadReceiptInput): void {
    const normalised = normaliseReadReceipt(receipt, this.clock.now());
    if (this.canSend()) {
      this.sendMarkRead(channelId, normalised);
    } else {
      queueReadReceipt(this.pendingReadReceipts, channelId, normalised);
    }
  }

  /** Runs after every successful authentication, the first included. */
  onReconnect(listener: () => void): Unsubscribe {
    const entry = () => listener();
    this.reconnectListeners.add(entry);
    return () => {
      this.reconnectListeners.delete(entry);
    };
  }

  setMessageStoreHandler(handler: MessageStoreHandler | null): void {
    this.messageStore = handler;
  }

  setTaskEventHandler(handler: TaskEventHandler | null): void {
    this.taskEvents = handler;
  }

  setNotificationHandler(handler: NotificationHandler | null): void {
    this.notifications = handler;
  }

  /** Told when the service ends the socket because the session is no longer valid. */
  setSessionInvalidHandler(handler: (() => void) | null): void {
    this.sessionInvalid = handler;
  }

  getStatus(): RealtimeStatus {
    return this.status;
  }

  subscribeStatus(listener: () => void): Unsubscribe {
    this.statusListeners.add(listener);
    return () => {
      this.statusListeners.delete(listener);
    };
  }

  /** Detaches from the page's events and closes the connection; the client is not used afterwards. */
  dispose(): void {
    this.detachEnvironment();
    this.disconnect();
  }

  // ---- socket events ----

  private handleOpen(generation: number): void {
    this.log("info", "Socket open");
    this.authWatchdog.stop();
    this.authWatchdog.start(AUTH_WATCHDOG_MS, () => {
      if (generation !== this.generation || this.authenticated) return;
      this.log("error", "Authentication handshake timed out");
      this.abandonUnauthenticatedSocket();
    });
    if (this.token !== null) this.send({ type: "auth", token: this.token, timezone: this.timeZone() });
  }

  private handleFrame(data: unknown): void {
    if (typeof data !== "string") {
      this.log("warn", "Ignoring non-text message");
      return;
    }
    let value: unknown;
    try {
      value = JSON.parse(data);
    } catch (error) {
      reportProcessingFailure(this.log, error);
      return;
    }
    const type = typeof value === "object" && value !== null ? (value as { type?: unknown }).type : undefined;
    if (type === "authenticated") this.handleAuthenticated();
    if (type === "presence-batch") this.handlePresenceBatch(value);
    dispatchServerMessage(value, {
      listeners: this.listeners,
      subscribedChannels: this.subscribedChannels,
      messageStore: this.messageStore,
      taskEvents: this.taskEvents,
      notifications: this.notifications,
      log: this.log,
    });
  }

  private handleAuthenticated(): void {
    this.authenticated = true;
    this.reconnectAttempt = 0;
    this.setState("authenticated");
    this.authWatchdog.stop();
    this.log("info", "Authenticated");
    this.sendHeartbeat();
    this.armHeartbeat();
    const token = this.token;
    if (token !== null) {
      for (const channelId of this.subscribedChannels) this.sendJoin(channelId, token);
    }
    for (const [channelId, receipt] of this.pendingReadReceipts) this.sendMarkRead(channelId, receipt);
    this.pendingReadReceipts.clear();
    for (const listener of [...this.reconnectListeners]) {
      try {
        listener();
      } catch (error) {
        this.log("warn", "Reconnect listener failed:", { error });
      }
    }
  }

  private handlePresenceBatch(value: unknown): void {
    const batch = parsePresenceBatch(value);
    if (batch === null) {
      this.log("warn", "Ignoring malformed presence-batch");
      return;
    }
    if (batch.dropped > 0) this.log("warn", "Dropped malformed presence entries", { dropped: batch.dropped });
    try {
      this.listeners.emit("presenceBatch", batch.users);
    } catch {
      // Presence is refreshed by the next batch; a failing listener must not disturb the socket.
    }
  }

  private handleClose({ code, reason, wasClean }: SocketCloseInfo): void {
    this.socket = null;
    this.authenticated = false;
    this.heartbeatTimer.stop();
    this.authWatchdog.stop();
    this.log(wasClean ? "warn" : "error", "Socket closed", { code, reason: reason || "(empty)", wasClean });
    if (this.token === null || this.manuallyDisconnected) {
      this.setState("closed");
      return;
    }
    const sessionInvalid = code === SESSION_INVALID_CODE || reason === SESSION_INVALID_REASON;
    if (sessionInvalid || code === WORKSPACE_REVOKED_CODE || reason === WORKSPACE_REVOKED_REASON) {
      // Reconnecting would only be refused again; the session layer decides what comes next.
      this.setState("closed");
      if (sessionInvalid) {
        if (this.sessionInvalid) this.sessionInvalid();
        else this.log("error", "No one handles an invalidated session");
      }
      return;
    }
    this.scheduleReconnect("socket-close");
  }

  /**
   * A service that accepts the socket but never answers the handshake would otherwise
   * hold the client in "connecting" indefinitely; give up on that socket and retry with back-off.
   */
  private abandonUnauthenticatedSocket(): void {
    this.generation++;
    this.heartbeatTimer.stop();
    this.dropSocket(1000, "Authentication timed out");
    this.scheduleReconnect("auth-timeout");
  }

  // ---- reconnection ----

  private scheduleReconnect(reason: string): void {
    if (this.token === null || this.manuallyDisconnected) return;
    this.reconnectTimer.stop();
    if (!this.environment.isOnline()) {
      this.setState("offline");
      this.log("warn", "Deferring reconnect while browser is offline", { reason });
      return;
    }
    const attempt = ++this.reconnectAttempt;
    const delayMs = reconnectDelayMs(attempt, this.random);
    this.setState("reconnecting");
    this.log("warn", "Scheduling reconnect", { delayMs, reason, attempt });
    this.reconnectTimer.start(delayMs, () => {
      if (this.token !== null && !this.manuallyDisconnected) this.connect(this.token);
    });
  }

  // ---- presence ----

  private handleVisibilityChange(): void {
    const next: PresenceState = this.environment.visibilityState() === "hidden" ? "away" : "online";
    if (next === this.presence) return;
    this.presence = next;
    this.sendHeartbeat();
  }

  private sendHeartbeat(): void {
    if (this.canSend()) this.send({ type: "presence-heartbeat", state: this.presence });
  }

  private armHeartbeat(): void {
    this.heartbeatTimer.start(heartbeatDelayMs(this.random), () => {
      if (!this.authenticated) return;
      this.sendHeartbeat();
      this.armHeartbeat();
    });
  }

  // ---- sending ----

  private socketIsLive(): boolean {
    const readyState = this.socket?.readyState;
    return readyState === SOCKET_CONNECTING || readyState === SOCKET_OPEN;
  }

  private canSend(): boolean {
    return this.socket?.readyState === SOCKET_OPEN && this.authenticated;
  }

  private send(payload: { type: string; [key: string]: unknown }): void {
    this.socket?.send(JSON.stringify(payload));
  }

  private sendJoin(channelId: string, token: string): void {
    this.send({ type: "join", channelId, token, timezone: this.timeZone() });
  }

  private sendMarkRead(channelId: string, receipt: ReadReceipt): void {
    const payload: { type: string; channelId: string; timestamp: number; lastReadSeq?: number } = {
      type: "mark-read",
      channelId,
      timestamp: receipt.timestamp,
    };
    if (typeof receipt.lastReadSeq === "number") payload.lastReadSeq = receipt.lastReadSeq;
    this.send(payload);
  }

  private dropSocket(code: number, reason: string): void {
    const socket = this.socket;
    if (!socket) return;
    this.socket = null;
    try {
      socket.close(code, reason);
    } catch (error) {
      this.log("warn", "Closing the previous socket failed", { error });
    }
  }

  // ---- state and diagnostics ----

  private setState(state: ConnectionState): void {
    const stateChanged = state !== this.state;
    this.state = state;
    const status = toRealtimeStatus(state, this.reconnectAttempt);
    if (!sameStatus(status, this.status)) {
      this.status = status;
      for (const listener of [...this.statusListeners]) listener();
    }
    if (stateChanged) this.options.onStateChange?.(state);
  }

  private readonly log = (level: LogLevel, message: string, fields?: { [key: string]: unknown }): void => {
    this.logger[level](`[WS] ${message}`, {
      url: this.resolveUrl(),
      readyState: this.socket?.readyState ?? null,
      authenticated: this.authenticated,
      subscribedChannels: this.subscribedChannels.size,
      pendingReadReceipts: this.pendingReadReceipts.size,
      online: this.environment.isOnline(),
      visibilityState: this.environment.visibilityState(),
      ...fields,
    });
  };
}
