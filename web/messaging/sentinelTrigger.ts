import { SENTINEL_DEBOUNCE_MS } from "./olderPaging";

export interface SentinelTriggerOptions {
  /** Whether a sighting counts: no older load running and more history to fetch. */
  canLoad(): boolean;
  load(): void;
  delayMs?: number;
  log?: (message: string) => void;
  setTimer?: (callback: () => void, ms: number) => ReturnType<typeof setTimeout>;
  clearTimer?: (timer: ReturnType<typeof setTimeout>) => void;
}

/**
 * Debounces sightings of the top sentinel: scrolling past it fires many sightings, and
 * each new one restarts the wait so only a reader who stays near the top pages.
 */
export function createSentinelTrigger(options: SentinelTriggerOptions) {
  const delay = options.delayMs ?? SENTINEL_DEBOUNCE_MS;
  const log = options.log ?? ((message: string) => console.info(message));
  const setTimer = options.setTimer ?? ((callback, ms) => setTimeout(callback, ms));
  const clearTimer = options.clearTimer ?? ((timer) => clearTimeout(timer));
  let timer: ReturnType<typeof setTimeout> | null = null;

  const cancel = () => {
    if (timer !== null) clearTimer(timer);
    timer = null;
  };

  return {
    sighted(): void {
      if (!options.canLoad()) return;
      log("[InfiniteScroll] Sentinel visible, debouncing load...");
      cancel();
      timer = setTimer(() => {
        timer = null;
        log("[InfiniteScroll] Debounce complete, loading more...");
        options.load();
      }, delay);
    },
    cancel,
  };
}
