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
