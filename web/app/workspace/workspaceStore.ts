import { createStore } from "zustand/vanilla";
import type { Channel } from "../../api/chat/channels";
import { applyPresenceEntries, memberPresence, type PresenceMap } from "../../messaging/presence";
import { raiseReadMark, type ReadMarks } from "../../messaging/readMarks";
import { storedWorkspaceTheme, type Theme } from "../theme";
import type { CurrentUser, Organization, PendingInvitation, WorkspaceMember } from "../../api/workspaceApi";

export const DEFAULT_ORG_NAME = "Corvane";
export const CHANNEL_LOAD_ERROR = "We could not load this workspace right now.";
export const ORGS_LOAD_ERROR = "Failed to load user organizations";

export interface WorkspaceState {
  theme: Theme;
  channels: Channel[];
  channelsLoaded: boolean;
  channelError: string | null;
  members: WorkspaceMember[];
  presence: PresenceMap;
  /** Local read marks: they live as long as the frame and only rise. */
  readMarks: ReadMarks;
  orgs: Organization[];
  repairOrgs: Organization[];
  /** A list of the account's organizations has arrived. */
  orgsLoaded: boolean;
  /** The last load of that list failed. */
  orgsError: string | null;
  invitations: PendingInvitation[];
  invitationsLoaded: boolean;
  currentUser: CurrentUser | null;
  orgName: string;
  retrying: boolean;
  reloadCounter: number;
}

export function initialWorkspaceState(): WorkspaceState {
  return {
    theme: storedWorkspaceTheme(),
    channels: [],
    channelsLoaded: false,
    channelError: null,
    members: [],
    presence: {},
    readMarks: {},
    orgs: [],
    repairOrgs: [],
    orgsLoaded: false,
    orgsError: null,
    invitations: [],
    invitationsLoaded: false,
    currentUser: null,
    orgName: DEFAULT_ORG_NAME,
    retrying: false,
    reloadCounter: 0,
  };
}

export const workspaceStore = createStore<WorkspaceState>(initialWorkspaceState);

/** Channel-list order: oldest first; channels without an owner belong to the open organization. */
export function normaliseChannels(channels: readonly Channel[], orgId: string): Channel[] {
  return channels
    .map((channel) => (channel.org_id ? channel : { ...channel, org_id: orgId }))
    .sort((a, b) => (a.created_at ?? "").localeCompare(b.created_at ?? ""));
}

// The same array when no member's presence changed: views of the member list (and every
// message row naming an author) are not drawn again for a batch that changes nothing.
function withPresence(members: WorkspaceMember[], presence: PresenceMap): WorkspaceMember[] {
  let changed = false;
  const next = members.map((member) => {
    const shown = memberPresence(member, presence);
    if (shown === member.presence) return member;
    changed = true;
    return { ...member, presence: shown };
  });
  return changed ? next : members;
}

export const workspaceActions = {
  channelsLoaded(channels: Channel[]): void {
    workspaceStore.setState({ channels, channelError: null, channelsLoaded: true });
  },
  channelsFailed(message: string): void {
    workspaceStore.setState({ channelError: message, channelsLoaded: true });
  },
  /** Not connected to an accessible workspace: nothing of the old one may show. */
  clearConnectionData(): void {
    workspaceStore.setState({ channels: [], members: [], presence: {}, channelError: null, channelsLoaded: false });
  },
  /** A channel made here (created, or a direct message started): appended once. */
  addChannel(channel: Channel): void {
    workspaceStore.setState((state) =>
      state.channels.some((existing) => existing.id === channel.id) ? state : { channels: [...state.channels, channel] },
    );
  },
  /** A change made here to one channel (rename, description). */
  patchChannel(channelId: string, change: Partial<Channel>): void {
    workspaceStore.setState((state) => ({
      channels: state.channels.map((channel) => (channel.id === channelId ? { ...channel, ...change } : channel)),
    }));
  },
  removeChannel(channelId: string): void {
    workspaceStore.setState((state) => ({ channels: state.channels.filter((channel) => channel.id !== channelId) }));
  },
  /** Members as shown carry the presence already known for them, else their own. */
  membersLoaded(members: WorkspaceMember[]): void {
    workspaceStore.setState((state) => ({ members: withPresence(members, state.presence) }));
  },
  /** Query answers and realtime batches alike; values the interface does not know read as "unknown". */
  applyPresence(entries: readonly unknown[]): void {
    workspaceStore.setState((state) => {
      const presence = applyPresenceEntries(state.presence, entries);
      return { presence, members: withPresence(state.members, presence) };
    });
  },
  raiseReadMark(channelId: string, seq: number): void {
    workspaceStore.setState((state) => {
      const readMarks = raiseReadMark(state.readMarks, channelId, seq);
      return readMarks === state.readMarks ? state : { readMarks };
    });
  },
  markChannelsNotLoaded(): void {
    workspaceStore.setState({ channelsLoaded: false });
  },
  bumpReload(): void {
    workspaceStore.setState((state) => ({ reloadCounter: state.reloadCounter + 1 }));
  },
  setRetrying(retrying: boolean): void {
    workspaceStore.setState({ retrying });
  },
  setTheme(theme: Theme): void {
    workspaceStore.setState({ theme });
  },
  reset(): void {
    workspaceStore.setState(initialWorkspaceState());
  },
};
