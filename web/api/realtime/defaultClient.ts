import { chatWsUrl } from "../config";
import { RealtimeClient, type RealtimeClientOptions } from "./realtimeClient";

export function createRealtimeClient(options: RealtimeClientOptions): RealtimeClient {
  return new RealtimeClient(options);
}

let defaultClient: RealtimeClient | null = null;

/** The interface's one connection to the chat service, created on first use. */
export function getRealtimeClient(): RealtimeClient {
  defaultClient ??= createRealtimeClient({ url: chatWsUrl });
  return defaultClient;
}
