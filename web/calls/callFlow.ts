import type { CallFlow, CallKind, CallPhase, CallRecord } from "./callTypes";

export const IDLE_FLOW: CallFlow = Object.freeze({
  phase: "idle",
  action: null,
  operationId: null,
  callId: null,
  kind: null,
  error: null,
});

const BUSY: ReadonlySet<CallPhase> = new Set(["starting", "joining", "connecting", "leaving", "ending"]);

export function isBusyPhase(phase: CallPhase): boolean {
  return BUSY.has(phase);
}

export function isActiveCall(call: CallRecord | null | undefined): call is CallRecord {
  return !!call && (call.status === "ringing" || call.status === "live");
}

export function isOptimisticId(callId: string): boolean {
  return callId.startsWith("temp:");
}

export function isJoinedParticipant(call: CallRecord, userId: string | null): boolean {
  return userId !== null && call.participants.some((p) => p.userId === userId && p.status === "joined");
}

/** What the current user's phase is for a call they are not operating on. */
export function derivePhase(call: CallRecord | null | undefined, userId: string | null): CallPhase {
  if (!isActiveCall(call)) return "idle";
  if (isJoinedParticipant(call, userId)) return "live";
  if (userId !== null && call.createdBy === userId) return call.status === "ringing" ? "ringing" : "live";
  return "incoming";
}

const PHASE_TEXTS: Partial<Record<CallPhase, string>> = {
  starting: "Starting call...",
  joining: "Joining call...",
  connecting: "Connecting...",
  leaving: "Leaving...",
  ending: "Ending...",
  failed: "Call failed",
  ringing: "Ringing in this conversation",
  live: "Live in this conversation",
};

export function callStatusText(phase: CallPhase, call: CallRecord | null | undefined): string {
  if (phase === "incoming") return call?.status === "live" ? "Live. Join when ready." : "Ringing. Join when ready.";
  const text = PHASE_TEXTS[phase];
  if (text) return text;
  if (!call) return "Connecting...";
  return call.status === "ringing" ? "Ringing" : "Live";
}

export type FlowEvent =
  | { type: "reset" }
  | { type: "dismiss" }
  | { type: "sync"; call: CallRecord | null; userId: string | null }
  | { type: "startRequested" | "joinRequested"; operationId: string; callId: string; kind: CallKind }
  | { type: "backendSucceeded"; operationId: string; callId: string; kind: CallKind }
  | { type: "sdkJoined" }
  | { type: "leaveRequested" | "endRequested"; callId: string; kind: CallKind }
  | { type: "operationFailed"; operationId: string | null; message: string };

/** The only way the flow changes. */
export function reduceFlow(flow: CallFlow, event: FlowEvent): CallFlow {
  switch (event.type) {
    case "reset":
    case "dismiss":
      return IDLE_FLOW;
    case "sync": {
      if (isBusyPhase(flow.phase)) return flow;
      const phase = derivePhase(event.call, event.userId);
      const call = isActiveCall(event.call) ? event.call : null;
      return {
        phase,
        action: null,
        operationId: null,
        callId: call?.id ?? null,
        kind: call?.kind ?? null,
        error: flow.phase === "failed" && phase === "idle" ? flow.error : null,
      };
    }
    case "startRequested":
    case "joinRequested":
      return {
        phase: event.type === "startRequested" ? "starting" : "joining",
        action: event.type === "startRequested" ? "start" : "join",
        operationId: event.operationId,
        callId: event.callId,
        kind: event.kind,
        error: null,
      };
    case "backendSucceeded":
      if (event.operationId !== flow.operationId) return flow;
      return { ...flow, phase: "connecting", operationId: event.operationId, callId: event.callId, kind: event.kind, error: null };
    case "sdkJoined":
      return { ...flow, phase: "live", action: null, operationId: null, error: null };
    case "leaveRequested":
    case "endRequested":
      return {
        phase: event.type === "leaveRequested" ? "leaving" : "ending",
        action: event.type === "leaveRequested" ? "leave" : "end",
        operationId: null,
        callId: event.callId,
        kind: event.kind,
        error: null,
      };
    case "operationFailed":
      if (event.operationId !== null && event.operationId !== flow.operationId) return flow;
      return { ...flow, phase: "failed", action: null, operationId: null, error: event.message };
  }
}

/** The call map: at most one active call per channel. Each update returns a new map. */
export type CallMap = ReadonlyMap<string, CallRecord>;

export function putCall(map: CallMap, call: CallRecord): CallMap {
  const next = new Map(map);
  next.set(call.channelId, call);
  return next;
}

/** Drops the channel's entry only when it is that call. */
export function removeCall(map: CallMap, channelId: string, callId: string): CallMap {
  if (map.get(channelId)?.id !== callId) return map;
  const next = new Map(map);
  next.delete(channelId);
  return next;
}

/** An active call is put; anything else drops whatever the channel held. */
export function applyChannelState(map: CallMap, channelId: string, call: CallRecord | null): CallMap {
  if (isActiveCall(call)) return putCall(map, call);
  if (!map.has(channelId)) return map;
  const next = new Map(map);
  next.delete(channelId);
  return next;
}
