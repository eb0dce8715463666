/** Source of uniform numbers in [0, 1), injected so that jitter is reproducible in tests. */
export type RandomSource = () => number;

export const RECONNECT_BASE_DELAY_MS = 1000;
export const RECONNECT_MAX_DELAY_MS = 15000;
export const RECONNECT_JITTER_MS = 500;

export const HEARTBEAT_BASE_DELAY_MS = 25000;
export const HEARTBEAT_JITTER_MS = 10000;

/** A whole number of milliseconds from 0 to `spanMs - 1`. */
function jitter(random: RandomSource, spanMs: number): number {
  const value = Math.floor(random() * spanMs);
  // A misbehaving source must not push the delay outside its documented range.
  return Math.min(spanMs - 1, Math.max(0, Number.isFinite(value) ? value : 0));
}

/**
 * Delay before reconnect attempt `attempt` (1 for the first): 1, 2, 4, 8 seconds,
 * then 15 seconds for every later attempt, each plus up to 499 ms of jitter so
 * that clients dropped together do not come back together.
 */
export function reconnectDelayMs(attempt: number, random: RandomSource): number {
  const exponent = Math.min(Math.max(attempt, 1) - 1, 4);
  const base = Math.min(RECONNECT_MAX_DELAY_MS, RECONNECT_BASE_DELAY_MS * 2 ** exponent);
  return base + jitter(random, RECONNECT_JITTER_MS);
}

/** Delay until the next presence heartbeat: 25 to 35 seconds. */
export function heartbeatDelayMs(random: RandomSource): number {
  return HEARTBEAT_BASE_DELAY_MS + jitter(random, HEARTBEAT_JITTER_MS);
}
