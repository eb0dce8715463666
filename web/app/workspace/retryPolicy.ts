import { httpStatusOf } from "../../api/workspaceApi";

const RETRYABLE_STATUSES = new Set([408, 429, 500, 502, 503, 504]);
export const MAX_RETRIES = 3;

/** Transient failures only: a retryable status, or a transport failure, abort or time-out. */
export function isRetryableError(error: unknown): boolean {
  const status = httpStatusOf(error);
  if (status !== null) return RETRYABLE_STATUSES.has(status);
  if (error instanceof TypeError) return true; // what fetch raises when the network fails
  if (error instanceof DOMException) return error.name === "AbortError" || error.name === "TimeoutError";
  return error instanceof Error && (error.name === "AbortError" || error.name === "TimeoutError");
}

export function retryDelayMs(retry: number, random: () => number): number {
  return Math.min(500 * 2 ** retry, 4000) + Math.floor(random() * 250);
}

export interface RetryOptions {
  /** False once the load key has changed; a stale load gives up quietly. */
  isCurrent(): boolean;
  sleep?(ms: number): Promise<void>;
  random?(): number;
}

export type RetryOutcome<T> = { stale: true } | { stale: false; value: T };

const defaultSleep = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms));

/** At most four attempts, waiting about 0.5, 1 and 2 seconds between them. */
export async function loadWithRetries<T>(label: string, load: () => Promise<T>, options: RetryOptions): Promise<RetryOutcome<T>> {
  const sleep = options.sleep ?? defaultSleep;
  const random = options.random ?? Math.random;
  for (let retry = 0; ; retry++) {
    try {
      return { stale: false, value: await load() };
    } catch (error) {
      if (!options.isCurrent()) return { stale: true };
      if (retry >= MAX_RETRIES || !isRetryableError(error)) throw error;
      const delayMs = retryDelayMs(retry, random);
      console.warn(`[MainApp] Failed to load ${label}; retrying.`, {
        attempt: retry + 1,
        nextAttempt: retry + 2,
        delayMs,
        error,
      });
      await sleep(delayMs);
      if (!options.isCurrent()) return { stale: true };
    }
  }
}
