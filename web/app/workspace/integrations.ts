import type { ChannelOpenOutcome } from "../../messaging/messagingWiring";

/**
 * What the workspace frame needs from modules that live elsewhere (message
 * store, thread panel, presence, notifications, task views), and what they
 * need from it (navigation). The wiring at start installs every entry once;
 * an entry that nobody installed is a wiring fault: it throws in development
 * and is logged in a production build, so a forgotten entry never goes
 * silently missing.
 */
export interface WorkspaceIntegrations {
  closeThread(): void;
  /** Empty the channel message store for the workspace that is going away. */
  clearChannelStore(): void;
  /** Opens a channel in the message store; "gone" when the service answered 404 or 410 for it. */
  bootstrapChannel(channelId: string): Promise<ChannelOpenOutcome>;
  /** Starts loading a channel the reader just picked, before the screen changes to it. */
  prefetchChannel(channelId: string): void;
  clearActiveChannel(): void;
  /** After a re-authentication: fetch what the open channel missed, and mark it read up to there. */
  catchUpOpenChannel(): void;
  refreshTaskViews(): void;
  queryPresence(token: string, userIds: string[]): Promise<ReadonlyArray<{ userId: string; presence: string }>>;
  requestNotificationPermission(): void;
  /** Opens a channel from a message link or an activity item. */
  navigateToChannel(channelId: string, messageId?: string): void;
}

type EntryName = keyof WorkspaceIntegrations;

const ENTRY_NAMES: readonly EntryName[] = [
  "closeThread",
  "clearChannelStore",
  "bootstrapChannel",
  "prefetchChannel",
  "clearActiveChannel",
  "catchUpOpenChannel",
  "refreshTaskViews",
  "queryPresence",
  "requestNotificationPermission",
  "navigateToChannel",
];

// What a production build does when an entry was never installed: the step is
// skipped with a safe answer, after the error is logged.
const SKIPPED: { [K in EntryName]?: WorkspaceIntegrations[K] } = {
  bootstrapChannel: async () => "shown",
  prefetchChannel: () => undefined,
  queryPresence: async () => [],
};

function missingEntry<K extends EntryName>(name: K): WorkspaceIntegrations[K] {
  const stand = ((...args: never[]) => {
    const text = `[MainApp] The workspace integration "${name}" was never installed`;
    if (import.meta.env.DEV) throw new Error(text);
    console.error(text);
    const skipped = SKIPPED[name] as ((...rest: never[]) => unknown) | undefined;
    return skipped?.(...args);
  }) as WorkspaceIntegrations[K];
  missing.add(stand);
  return stand;
}

const missing = new WeakSet<object>();

function emptyIntegrations(): WorkspaceIntegrations {
  const entries = {} as { [K in EntryName]: WorkspaceIntegrations[K] };
  for (const name of ENTRY_NAMES) (entries as Record<EntryName, unknown>)[name] = missingEntry(name);
  return entries;
}

export const workspaceIntegrations: WorkspaceIntegrations = emptyIntegrations();

/** Installs entries; installing one twice is a wiring fault as well. */
export function installWorkspaceIntegrations(entries: Partial<WorkspaceIntegrations>): void {
  for (const [name, entry] of Object.entries(entries) as [EntryName, WorkspaceIntegrations[EntryName]][]) {
    if (!missing.has(workspaceIntegrations[name])) {
      const text = `[MainApp] The workspace integration "${name}" was installed twice`;
      if (import.meta.env.DEV) throw new Error(text);
      console.error(text);
    }
    (workspaceIntegrations as Record<EntryName, unknown>)[name] = entry;
  }
}

/** The entries nobody installed; start-up reports them at once. */
export function missingWorkspaceIntegrations(): EntryName[] {
  return ENTRY_NAMES.filter((name) => missing.has(workspaceIntegrations[name]));
}

/** Tests install their own entries; this forgets every installed one. */
export function resetWorkspaceIntegrations(): void {
  Object.assign(workspaceIntegrations, emptyIntegrations());
}
