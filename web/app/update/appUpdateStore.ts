/**
 * The interface's side of self-update: whether a release is offered, the
 * download's progress and the last failure. The host's updater does the
 * network, signature and installation work; this store decides what to ask
 * it and keeps what the notice shows. Nothing here runs outside the desktop
 * host.
 */
import { createStore, type StoreApi } from "zustand/vanilla";
import { isDesktopHost } from "../../api/host";
import { loadNative } from "../../api/native";
import type { DownloadEvent } from "../../api/native/updater";
import { downloadProgress, errorDetails, updateErrorText } from "./updateRules";

export interface UpdateInfo {
  version: string;
  date: string | undefined;
  body: string | undefined;
}

/** The updater's handle of an offered release: what installs it. */
export interface UpdateHandle {
  readonly version: string;
  readonly date?: string | undefined;
  readonly body?: string | undefined;
  downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void>;
}

export interface AppUpdateState {
  updateAvailable: boolean;
  info: UpdateInfo | null;
  checking: boolean;
  downloading: boolean;
  /** 0 to 100. */
  progress: number;
  error: string | null;
  handle: UpdateHandle | null;
  cancelled: boolean;
}

export interface AppUpdateDeps {
  isDesktopHost(): boolean;
  loadUpdater(): Promise<{ check(): Promise<UpdateHandle | null> }>;
  loadProcess(): Promise<{ relaunch(): Promise<void> }>;
  log: Pick<Console, "log" | "error">;
}

const P = "[useAppUpdate]";

export function initialAppUpdateState(): AppUpdateState {
  return {
    updateAvailable: false,
    info: null,
    checking: false,
    downloading: false,
    progress: 0,
    error: null,
    handle: null,
    cancelled: false,
  };
}

export class AppUpdateStore {
  readonly state: StoreApi<AppUpdateState> = createStore<AppUpdateState>(initialAppUpdateState);
  // A cancel does not stop the updater's work; it retires the running
  // operation's number so that whatever that work reports later is ignored,
  // even when a newer operation has started since.
  private checkRun = 0;
  private downloadRun = 0;

  constructor(private readonly deps: AppUpdateDeps) {}

  async checkForUpdate(): Promise<void> {
    const { log } = this.deps;
    if (!this.deps.isDesktopHost()) {
      log.log(`${P} Not running in the desktop host, skipping update check`);
      return;
    }
    const run = ++this.checkRun;
    const current = () => run === this.checkRun;
    this.set({ cancelled: false, error: null, checking: true });
    try {
      const updater = await this.deps.loadUpdater();
      if (!current()) {
        log.log(`${P} Check cancelled before API call`);
        return;
      }
      const release = await updater.check();
      if (!current()) {
        log.log(`${P} Check cancelled after API call`);
        return;
      }
      if (release) {
        log.log(`${P} Update available:`, release.version);
        this.set({
          updateAvailable: true,
          info: { version: release.version, date: release.date, body: release.body },
          handle: release,
        });
      } else {
        log.log(`${P} No update available`);
        this.set({ updateAvailable: false, info: null, handle: null });
      }
    } catch (error) {
      if (!current()) {
        log.log(`${P} Check cancelled, ignoring error`);
        return;
      }
      log.error(`${P} Failed to check for updates:`, error);
      this.set({ error: updateErrorText(error, "Failed to check for updates") });
    }
    if (current()) this.set({ checking: false });
  }

  async downloadAndInstall(): Promise<void> {
    const { log } = this.deps;
    const handle = this.state.getState().handle;
    if (!handle) {
      log.log(`${P} No update handle available`);
      return;
    }
    const run = ++this.downloadRun;
    const current = () => run === this.downloadRun;
    this.set({ downloading: true, progress: 0, error: null, cancelled: false });
    let received = 0;
    let expected = 0;
    try {
      await handle.downloadAndInstall((event) => {
        if (!current()) return;
        switch (event.event) {
          case "Started":
            expected = event.data.contentLength ?? 0;
            log.log(`${P} Download started, total:`, expected);
            break;
          case "Progress": {
            received += event.data.chunkLength ?? 0;
            const progress = downloadProgress(received, expected);
            log.log(`${P} Download progress: ${progress.toFixed(1)}%`);
            this.set({ progress });
            break;
          }
          case "Finished":
            log.log(`${P} Download finished`);
            this.set({ progress: 100 });
            break;
        }
      });
    } catch (error) {
      if (!current()) return;
      log.error(`${P} Failed to download/install update:`, error);
      log.error(`${P} Error details:`, errorDetails(error));
      this.set({ error: updateErrorText(error, "Failed to install update"), downloading: false });
      return;
    }
    // Installed; after a cancel the new version simply starts next time.
    if (!current()) return;
    log.log(`${P} Download complete, relaunching...`);
    try {
      const process = await this.deps.loadProcess();
      await process.relaunch();
    } catch (error) {
      if (!current()) return;
      log.error(`${P} Failed to download/install update:`, error);
      log.error(`${P} Error details:`, errorDetails(error));
      this.set({ error: updateErrorText(error, "Failed to install update"), downloading: false });
    }
  }

  dismissUpdate(): void {
    this.set({ updateAvailable: false, info: null, handle: null });
  }

  cancelCheck(): void {
    this.checkRun += 1;
    this.set({ cancelled: true, checking: false, error: null });
    this.deps.log.log(`${P} Check cancelled by user`);
  }

  cancelDownload(): void {
    this.downloadRun += 1;
    this.set({ cancelled: true, downloading: false, progress: 0, error: null });
    this.deps.log.log(`${P} Download cancelled by user`);
  }

  private set(change: Partial<AppUpdateState>): void {
    this.state.setState(change);
  }
}

export const appUpdateStore = new AppUpdateStore({
  isDesktopHost,
  loadUpdater: () => loadNative("updater"),
  loadProcess: () => loadNative("process"),
  log: console,
});
