/** Updater binding: check for a release, then download and install it. */
import { z } from "zod";
import { invoke } from "../bridge/core";

export type DownloadEvent =
  | { event: "Started"; data: { contentLength?: number } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data: Record<string, never> };

/** The host's progress events: `window` CustomEvents under this name. */
export const PROGRESS_EVENT = "corvane:updater";

const releaseSchema = z.object({
  rid: z.number().int(),
  version: z.string(),
  currentVersion: z.string(),
  date: z.string().nullish(),
  body: z.string().nullish(),
});

const progressSchema = z.object({
  id: z.string(),
  event: z.enum(["Started", "Progress", "Finished"]),
  data: z.object({ contentLength: z.number().optional(), chunkLength: z.number().optional() }).passthrough(),
});

let channels = 0;

function toDownloadEvent(parsed: z.infer<typeof progressSchema>): DownloadEvent {
  switch (parsed.event) {
    case "Started":
      return parsed.data.contentLength === undefined
        ? { event: "Started", data: {} }
        : { event: "Started", data: { contentLength: parsed.data.contentLength } };
    case "Progress":
      return { event: "Progress", data: { chunkLength: parsed.data.chunkLength ?? 0 } };
    case "Finished":
      return { event: "Finished", data: {} };
  }
}

export class Update {
  readonly version: string;
  readonly currentVersion: string;
  readonly date: string | undefined;
  readonly body: string | undefined;
  private readonly rid: number;

  constructor(release: z.infer<typeof releaseSchema>) {
    this.rid = release.rid;
    this.version = release.version;
    this.currentVersion = release.currentVersion;
    this.date = release.date ?? undefined;
    this.body = release.body ?? undefined;
  }

  /** Resolves once the new version is installed; `onEvent` sees the download's progress in order. */
  async downloadAndInstall(onEvent?: (event: DownloadEvent) => void): Promise<void> {
    channels += 1;
    const channel = `updater-${channels}-${Date.now()}`;
    const listener = (event: Event) => {
      const parsed = progressSchema.safeParse((event as CustomEvent<unknown>).detail);
      if (!parsed.success || parsed.data.id !== channel) return;
      onEvent?.(toDownloadEvent(parsed.data));
    };
    window.addEventListener(PROGRESS_EVENT, listener);
    try {
      await invoke("plugin:updater|download_and_install", { rid: this.rid, onEvent: channel });
    } finally {
      window.removeEventListener(PROGRESS_EVENT, listener);
    }
  }
}

/** The offered release, or null when the running version is current. */
export async function check(): Promise<Update | null> {
  const answer = await invoke<unknown>("plugin:updater|check");
  if (answer === null || answer === undefined) return null;
  const parsed = releaseSchema.safeParse(answer);
  if (!parsed.success) throw new Error("The updater answered with an unreadable release");
  return new Update(parsed.data);
}
