import { RealtimeListeners } from "../api/realtime/events";
import type { CallRealtime } from "./callController";
import type { CallRecord } from "./callTypes";

/** A call record for tests; fields override the ringing audio call Ada started in "c1". */
export function makeCall(fields: Partial<CallRecord> = {}): CallRecord {
  return {
    id: "call-1",
    channelId: "c1",
    createdBy: "ada",
    kind: "audio",
    status: "ringing",
    startedAt: 1000,
    ringExpiresAt: 46000,
    endedAt: null,
    participants: [{ userId: "ada", status: "joined", joinedAt: 1000, leftAt: null, declinedAt: null }],
    ...fields,
  };
}

export function joined(userId: string) {
  return { userId, status: "joined", joinedAt: 2000, leftAt: null, declinedAt: null };
}

/** Call events a test emits by hand; `reconnect` plays the socket coming back. */
export function fakeRealtime() {
  const listeners = new RealtimeListeners();
  const reconnects = new Set<() => void>();
  const realtime: CallRealtime = {
    onCallStarted: (l) => listeners.add("callStarted", l),
    onCallUpdated: (l) => listeners.add("callUpdated", l),
    onCallJoined: (l) => listeners.add("callJoined", l),
    onCallLeft: (l) => listeners.add("callLeft", l),
    onCallDeclined: (l) => listeners.add("callDeclined", l),
    onCallMissed: (l) => listeners.add("callMissed", l),
    onCallEnded: (l) => listeners.add("callEnded", l),
    onCallRingingStopped: (l) => listeners.add("callRingingStopped", l),
    onReconnect: (l) => {
      reconnects.add(l);
      return () => reconnects.delete(l);
    },
  };
  return { realtime, listeners, reconnect: () => reconnects.forEach((l) => l()) };
}
