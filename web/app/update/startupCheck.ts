/**
 * The one automatic check of a load of the interface, 3000 ms after the notice
 * first mounts. The mark lives in the module, not in a component: React's
 * StrictMode mounts, unmounts and mounts again, and a timer cleared by an
 * effect's cleanup would leave no check at all.
 */
export const STARTUP_CHECK_DELAY_MS = 3000;

export interface StartupCheckDeps {
  isDesktopHost(): boolean;
  check(): Promise<void>;
  setTimeout(run: () => void, ms: number): unknown;
  log(...values: unknown[]): void;
}

/** Returns what the notice calls on mount; the returned function keeps its own "started" mark. */
export function createStartupCheck(deps: StartupCheckDeps): () => void {
  let started = false;
  return () => {
    if (started) {
      deps.log("[useAppUpdate] Already checked this session, skipping");
      return;
    }
    if (!deps.isDesktopHost()) return;
    started = true;
    deps.setTimeout(() => void deps.check(), STARTUP_CHECK_DELAY_MS);
  };
}
