import { createContext, useContext, type ReactNode } from "react";
import type { Channel } from "../../api/chat/channels";
import type { CurrentUser, WorkspaceMember } from "../../api/workspaceApi";

/** What the sidebar, the composer's mentions and the channel header share from the frame. */
export interface SidebarData {
  regularChannels: Channel[];
  directMessages: Channel[];
  selectedChannel: Channel | null;
  selectedChannelId: string | null;
  /** A channel row is highlighted only while the conversation view shows. */
  showingChannel: boolean;
  members: WorkspaceMember[];
  currentUser: CurrentUser | null;
  currentUserId: string | null;
  selectChannel(channelId: string): void;
  handleCreateDM(memberId: string): Promise<void>;
  handleChannelCreated(channel: Channel): void;
  handleChannelUpdated(change: Partial<Channel>): void;
  handleChannelDeleted(channel: Pick<Channel, "id">): void;
  openCreateChannel(): void;
}

const SidebarDataContext = createContext<SidebarData | null>(null);

export function SidebarDataProvider({ value, children }: { value: SidebarData; children: ReactNode }) {
  return <SidebarDataContext.Provider value={value}>{children}</SidebarDataContext.Provider>;
}

export function useSidebarData(): SidebarData {
  const data = useContext(SidebarDataContext);
  if (!data) throw new Error("useSidebarData must be used within a SidebarDataProvider");
  return data;
}
