import type { Channel } from "../../api/chat/channels";

/**
 * What the workspace frame needs from modules that arrive later (message
 * store, thread panel, read marks, presence, notifications, task views).
 * Each owner sets its entries when it loads; an unset entry means the
 * feature is not part of the build yet and the frame skips that step.
 */
export interface WorkspaceIntegrations {
  closeThread?(): void;
  /** Empty the channel message store for the workspace that is going away. */
  clearChannelStore?(): void;
  bootstrapChannel?(channelId: string): void;
  clearActiveChannel?(): void;
  catchUpOpenChannel?(): void;
  refreshTaskViews?(): void;
  applyReadMarks?(channels: Channel[]): Channel[];
  queryPresence?(token: string, userIds: string[]): Promise<ReadonlyArray<{ userId: string; presence: string }>>;
  requestNotificationPermission?(): void;
}

export const workspaceIntegrations: WorkspaceIntegrations = {};
