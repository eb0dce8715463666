// Test doubles for the realtime client: a scriptable socket, page environment and logger.
import { RealtimeClient, type RealtimeClientOptions } from "./realtimeClient";
import type {
  NetworkAndVisibilityHandlers,
  PlatformEnvironment,
  RealtimeSocket,
  SocketFactory,
  SocketHandlers,
} from "./platform";

export class FakeSocket implements RealtimeSocket {
  readyState = 0;
  readonly sent: { type: string; [key: string]: unknown }[] = [];
  closedWith: { code: number; reason: string } | null = null;

  constructor(
    readonly url: string,
    private readonly handlers: SocketHandlers,
  ) {}

  send(text: string): void {
    if (this.readyState !== 1) throw new Error("send on a socket that is not open");
    this.sent.push(JSON.parse(text) as { type: string });
  }

  close(code: number, reason: string): void {
    this.closedWith = { code, reason };
    this.readyState = 3;
  }

  open(): void {
    this.readyState = 1;
    this.handlers.onOpen();
  }

  receive(message: unknown): void {
    this.handlers.onMessage(typeof message === "string" ? message : JSON.stringify(message));
  }

  receiveRaw(data: unknown): void {
    this.handlers.onMessage(data);
  }

  /** Opens and completes the handshake. */
  authenticate(): void {
    if (this.readyState !== 1) this.open();
    this.receive({ type: "authenticated" });
  }

  serverClose(code: number, reason = "", wasClean = code !== 1006): void {
    this.readyState = 3;
    this.handlers.onClose({ code, reason, wasClean });
  }

  sentOfType(type: string): { type: string; [key: string]: unknown }[] {
    return this.sent.filter((message) => message.type === type);
  }
}

export class FakeEnvironment implements PlatformEnvironment {
  online = true;
  visibility = "visible";
  private handlers: NetworkAndVisibilityHandlers | null = null;

  isOnline(): boolean {
    return this.online;
  }
  visibilityState(): string {
    return this.visibility;
  }
  subscribe(handlers: NetworkAndVisibilityHandlers): () => void {
    this.handlers = handlers;
    return () => {
      this.handlers = null;
    };
  }
  goOffline(): void {
    this.online = false;
    this.handlers?.offline();
  }
  goOnline(): void {
    this.online = true;
    this.handlers?.online();
  }
  setVisibility(visibility: "visible" | "hidden"): void {
    this.visibility = visibility;
    this.handlers?.visibilityChange();
  }
}

export interface LogLine {
  level: "info" | "warn" | "error";
  message: string;
  fields: { [key: string]: unknown };
}

export function createHarness(overrides: Partial<RealtimeClientOptions> = {}) {
  const sockets: FakeSocket[] = [];
  const logs: LogLine[] = [];
  const environment = new FakeEnvironment();
  const createSocket: SocketFactory = (url, handlers) => {
    const socket = new FakeSocket(url, handlers);
    sockets.push(socket);
    return socket;
  };
  const record =
    (level: LogLine["level"]) =>
    (message: string, fields: { [key: string]: unknown }) =>
      logs.push({ level, message, fields });
  const client = new RealtimeClient({
    url: "wss://chat.test/ws",
    timeZone: () => "Europe/Berlin",
    createSocket,
    environment,
    random: () => 0,
    logger: { info: record("info"), warn: record("warn"), error: record("error") },
    ...overrides,
  });
  const latest = (): FakeSocket => {
    const socket = sockets.at(-1);
    if (!socket) throw new Error("no socket was opened");
    return socket;
  };
  return { client, sockets, logs, environment, latest };
}
