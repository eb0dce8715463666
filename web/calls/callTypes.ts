export type { CallKind, CallParticipant, CallRecord } from "../api/chat/callRecords";
export { parseCall } from "../api/chat/callRecords";
import type { CallKind } from "../api/chat/callRecords";

export type CallPhase =
  | "idle"
  | "starting"
  | "joining"
  | "connecting"
  | "live"
  | "ringing"
  | "incoming"
  | "leaving"
  | "ending"
  | "failed";

export interface CallFlow {
  phase: CallPhase;
  action: "start" | "join" | "leave" | "end" | null;
  operationId: string | null;
  callId: string | null;
  kind: CallKind | null;
  error: string | null;
}

/** Room-left states the meeting session reports. */
export type RoomLeftState = "ended" | "kicked" | "rejected" | "left";
