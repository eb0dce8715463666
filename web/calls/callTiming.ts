/** One start or join, followed through its phases in the console under one trace id. */
export interface CallTimingTrace {
  traceId: string;
  action: "start" | "join";
  callId: string;
  startedAt: number;
}

export interface TimingClock {
  /** High-resolution monotonic milliseconds, where there is such a clock. */
  monotonic(): number | null;
  wallNow(): number;
  random(): number;
}

export const browserTimingClock: TimingClock = {
  monotonic: () => (typeof performance !== "undefined" && typeof performance.now === "function" ? performance.now() : null),
  wallNow: () => Date.now(),
  random: () => Math.random(),
};

export function randomBase36(length: number, random: () => number): string {
  let out = "";
  while (out.length < length) out += Math.floor(random() * 36).toString(36);
  return out;
}

function clockNow(clock: TimingClock): number {
  return clock.monotonic() ?? clock.wallNow();
}

export function beginTrace(action: "start" | "join", callId: string, clock: TimingClock): CallTimingTrace {
  const traceId = [action, callId, String(clock.wallNow()), randomBase36(6, clock.random)].join(":");
  return { traceId, action, callId, startedAt: clockNow(clock) };
}

export function elapsedSince(trace: CallTimingTrace, clock: TimingClock): number {
  return Math.round(clockNow(clock) - trace.startedAt);
}

export function logTimingPhase(
  trace: CallTimingTrace | null,
  phase: string,
  clock: TimingClock,
  extra: Record<string, unknown> = {},
): void {
  if (!trace) return;
  console.info("[CallTiming]", {
    traceId: trace.traceId,
    action: trace.action,
    callId: trace.callId,
    phase,
    elapsedMs: elapsedSince(trace, clock),
    ...extra,
  });
}
