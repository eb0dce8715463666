import type { Channel } from "../../api/chat/channels";

export type WorkspaceView = "home" | "activity" | "tasks" | "files" | "apps" | "invites";

/** The address's `view`; "app" is another spelling of "apps". */
export function parseView(raw: string | null): WorkspaceView | null {
  switch (raw) {
    case "home":
    case "activity":
    case "tasks":
    case "files":
    case "apps":
    case "invites":
      return raw;
    case "app":
      return "apps";
    default:
      return null;
  }
}

const isGeneral = (channel: Channel) => channel.name.toLowerCase() === "general";

/** "general", else the first channel that is neither a direct message nor the assistant. */
export function fallbackChannel(channels: readonly Channel[], excludeId?: string | null): Channel | null {
  const candidates = excludeId ? channels.filter((channel) => channel.id !== excludeId) : channels;
  return (
    candidates.find(isGeneral) ??
    candidates.find((channel) => !channel.is_dm && channel.name.toLowerCase() !== "assistant") ??
    null
  );
}

export interface SelectionInput {
  channels: readonly Channel[];
  channelsLoaded: boolean;
  selectedChannelId: string | null;
  view: WorkspaceView | null;
}

export type SelectionAction =
  | { kind: "keep" }
  /** Pick the default without touching `view`, so an invitations screen stays. */
  | { kind: "select-default"; channelId: string }
  /** The selection is not part of this workspace: move to the fallback, or Home without one. */
  | { kind: "replace-stale"; staleId: string; channelId: string | null };

const VIEWS_WITHOUT_CHANNEL: ReadonlySet<WorkspaceView> = new Set(["home", "activity", "tasks", "files", "apps"]);

export function decideChannelSelection({ channels, channelsLoaded, selectedChannelId, view }: SelectionInput): SelectionAction {
  if (!selectedChannelId) {
    if (channels.length === 0 || (view && VIEWS_WITHOUT_CHANNEL.has(view))) return { kind: "keep" };
    const general = channels.find(isGeneral);
    return general ? { kind: "select-default", channelId: general.id } : { kind: "keep" };
  }
  if (channelsLoaded && !channels.some((channel) => channel.id === selectedChannelId)) {
    return { kind: "replace-stale", staleId: selectedChannelId, channelId: fallbackChannel(channels)?.id ?? null };
  }
  return { kind: "keep" };
}

export type ContentChoice =
  | { kind: "view"; view: WorkspaceView }
  | { kind: "assistant"; channel: Channel }
  | { kind: "channel"; channel: Channel }
  | { kind: "load-error"; message: string }
  | { kind: "unavailable" }
  | { kind: "welcome" };

export interface ContentInput {
  view: WorkspaceView | null;
  channels: readonly Channel[];
  channelsLoaded: boolean;
  selectedChannelId: string | null;
  channelError: string | null;
}

export function chooseContent({ view, channels, channelsLoaded, selectedChannelId, channelError }: ContentInput): ContentChoice {
  if (view) return { kind: "view", view };
  const selected = selectedChannelId ? channels.find((channel) => channel.id === selectedChannelId) : undefined;
  if (selected) return selected.name.toLowerCase() === "assistant" ? { kind: "assistant", channel: selected } : { kind: "channel", channel: selected };
  if (channelError) return { kind: "load-error", message: channelError };
  if (channelsLoaded && selectedChannelId) return { kind: "unavailable" };
  return { kind: "welcome" };
}
