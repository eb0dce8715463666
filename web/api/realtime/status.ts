export type ConnectionState = "idle" | "connecting" | "reconnecting" | "authenticated" | "offline" | "closed";

/** What the interface may show about the connection; `attempt` counts retries since the last success. */
export type RealtimeStatus =
  | { state: "idle" }
  | { state: "connecting" }
  | { state: "reconnecting"; attempt: number }
  | { state: "authenticated" }
  | { state: "offline" }
  | { state: "closed" };

export function toRealtimeStatus(state: ConnectionState, attempt: number): RealtimeStatus {
  return state === "reconnecting" ? { state, attempt } : { state };
}

export function sameStatus(a: RealtimeStatus, b: RealtimeStatus): boolean {
  if (a.state !== b.state) return false;
  return a.state !== "reconnecting" || b.state !== "reconnecting" || a.attempt === b.attempt;
}
