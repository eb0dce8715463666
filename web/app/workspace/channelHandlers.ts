import type { Channel, ChannelEndpoints } from "../../api/chat/channels";
import { isUnauthorized } from "../../api/request";
import { newDirectMessageRecord, withOrg } from "../../messaging/channels/channelLists";

export interface ChannelHandlerDeps {
  api: Pick<ChannelEndpoints, "createDirectMessage">;
  /** The session as it is when a handler runs. */
  session(): { token: string | null; orgId: string | null; accessible: boolean };
  channels(): readonly Channel[];
  selectedChannelId(): string | null;
  addChannel(channel: Channel): void;
  patchChannel(channelId: string, change: Partial<Channel>): void;
  removeChannel(channelId: string): void;
  selectChannel(channelId: string): void;
  closeThread(): void;
  onSessionInvalid(): void;
  log?: Pick<Console, "error">;
}

/** What the workspace frame offers others for changing its channel list. */
export interface ChannelHandlers {
  handleCreateDM(memberId: string): Promise<void>;
  handleChannelCreated(channel: Channel): void;
  handleChannelUpdated(change: Partial<Channel>): void;
  /** Leaves the channel; the frame's selection rule then moves to the default one. */
  handleChannelDeleted(channel: Pick<Channel, "id">): void;
}

export function createChannelHandlers(deps: ChannelHandlerDeps): ChannelHandlers {
  const log = deps.log ?? console;
  return {
    async handleCreateDM(memberId) {
      const { token, orgId, accessible } = deps.session();
      if (!token || !orgId || !accessible) return;
      try {
        const channel = await deps.api.createDirectMessage({ token, orgId, otherUserId: memberId });
        if (!deps.channels().some((existing) => existing.id === channel.id)) {
          deps.addChannel(newDirectMessageRecord(channel, orgId));
        }
        deps.closeThread();
        deps.selectChannel(channel.id);
      } catch (error) {
        log.error("Failed to create DM:", error);
        if (isUnauthorized(error)) deps.onSessionInvalid();
      }
    },
    handleChannelCreated(channel) {
      const { orgId } = deps.session();
      deps.addChannel(orgId ? withOrg(channel, orgId) : channel);
      deps.selectChannel(channel.id);
    },
    handleChannelUpdated(change) {
      const selected = deps.selectedChannelId();
      if (selected) deps.patchChannel(selected, change);
    },
    handleChannelDeleted(channel) {
      deps.closeThread();
      deps.removeChannel(channel.id);
    },
  };
}
