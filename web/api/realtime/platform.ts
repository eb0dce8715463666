/** WebSocket ready states, as the platform numbers them. */
export const SOCKET_CONNECTING = 0;
export const SOCKET_OPEN = 1;

export interface SocketCloseInfo {
  code: number;
  reason: string;
  wasClean: boolean;
}

export interface SocketHandlers {
  onOpen(): void;
  /** `data` is a string for text frames; anything else is a binary frame. */
  onMessage(data: unknown): void;
  onClose(info: SocketCloseInfo): void;
  onError(info: { type: string }): void;
}

export interface RealtimeSocket {
  readonly readyState: number;
  send(text: string): void;
  close(code: number, reason: string): void;
}

export type SocketFactory = (url: string, handlers: SocketHandlers) => RealtimeSocket;

export type TimerHandle = unknown;

export interface Clock {
  now(): number;
  setTimeout(callback: () => void, delayMs: number): TimerHandle;
  clearTimeout(handle: TimerHandle): void;
}

export interface NetworkAndVisibilityHandlers {
  online(): void;
  offline(): void;
  visibilityChange(): void;
}

/** The page's network flag and visibility, and the events that report their changes. */
export interface PlatformEnvironment {
  isOnline(): boolean;
  visibilityState(): string;
  subscribe(handlers: NetworkAndVisibilityHandlers): () => void;
}

export const browserSocketFactory: SocketFactory = (url, handlers) => {
  const socket = new WebSocket(url);
  socket.onopen = () => handlers.onOpen();
  socket.onmessage = (event) => handlers.onMessage(event.data);
  socket.onclose = (event) =>
    handlers.onClose({ code: event.code, reason: event.reason, wasClean: event.wasClean });
  socket.onerror = (event) => handlers.onError({ type: event.type });
  return socket;
};

// Resolved at call time so that test doubles installed later are honoured.
export const systemClock: Clock = {
  now: () => Date.now(),
  setTimeout: (callback, delayMs) => globalThis.setTimeout(callback, delayMs),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
};

export const browserEnvironment: PlatformEnvironment = {
  isOnline: () => (typeof navigator === "undefined" ? true : navigator.onLine !== false),
  visibilityState: () => (typeof document === "undefined" ? "visible" : document.visibilityState),
  subscribe(handlers) {
    if (typeof window === "undefined" || typeof document === "undefined") return () => {};
    const handleOnline = () => handlers.online();
    const handleOffline = () => handlers.offline();
    const handleVisibility = () => handlers.visibilityChange();
    window.addEventListener("online", handleOnline);
    window.addEventListener("offline", handleOffline);
    document.addEventListener("visibilitychange", handleVisibility);
    return () => {
      window.removeEventListener("online", handleOnline);
      window.removeEventListener("offline", handleOffline);
      document.removeEventListener("visibilitychange", handleVisibility);
    };
  },
};

export function systemTimeZone(): string {
  try {
    return Intl.DateTimeFormat().resolvedOptions().timeZone || "UTC";
  } catch {
    return "UTC";
  }
}

/** One pending callback at a time: starting it again replaces the previous one. */
export class OneShotTimer {
  private handle: TimerHandle | null = null;

  constructor(private readonly clock: Clock) {}

  start(delayMs: number, callback: () => void): void {
    this.stop();
    this.handle = this.clock.setTimeout(() => {
      this.handle = null;
      callback();
    }, delayMs);
  }

  stop(): void {
    if (this.handle === null) return;
    this.clock.clearTimeout(this.handle);
    this.handle = null;
  }
}
