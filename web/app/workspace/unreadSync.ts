import type { Channel } from "../../api/chat/channels";
import type { RealtimeClient } from "../../api/realtime";
import type { WireRecordWithId } from "../../api/realtime/events";
import { raiseReadMark } from "../../messaging/readMarks";
import { applyNewMessage, applyUnreadUpdate, loadedBeyondMark, readOpenChannel } from "../../messaging/unreadState";
import { workspaceStore } from "./workspaceStore";

type Receipts = Pick<RealtimeClient, "markChannelAsRead">;

export interface UnreadSyncOptions {
  realtime: Receipts;
  now?: () => number;
  log?: Pick<Console, "info">;
}

/**
 * The frame's unread counts and local read marks, kept in the workspace store: socket
 * events go in through `unreadUpdate` and `newMessage`, and `checkOpenChannel` reads the
 * channel on screen.
 */
export class UnreadSync {
  private readonly realtime: Receipts;
  private readonly now: () => number;
  private readonly log: Pick<Console, "info">;
  /** The conversation on screen; none while another view is shown. */
  private openChannelId: string | null = null;

  constructor(options: UnreadSyncOptions) {
    this.realtime = options.realtime;
    this.now = options.now ?? Date.now;
    this.log = options.log ?? console;
  }

  setOpenChannel(channelId: string | null): void {
    this.openChannelId = channelId;
  }

  unreadUpdate(channelId: string, count: number, seq: number | null): void {
    workspaceStore.setState((state) => {
      const channels = applyUnreadUpdate(state.channels, state.readMarks, channelId, count, seq);
      return channels === state.channels ? state : { channels };
    });
  }

  newMessage(channelId: string, message: WireRecordWithId): void {
    const { channels, read } = applyNewMessage(
      workspaceStore.getState().channels,
      this.openChannelId,
      channelId,
      message,
      this.now(),
    );
    workspaceStore.setState((state) => ({
      channels,
      readMarks: read ? raiseReadMark(state.readMarks, channelId, read.seq) : state.readMarks,
    }));
    if (read) this.realtime.markChannelAsRead(channelId, read.receipt);
  }

  /** Runs when the open channel, its record, its count or its highest loaded sequence number change. */
  checkOpenChannel(channel: Channel | null, highestLoaded: number): void {
    if (!channel || channel.id !== this.openChannelId) return;
    const read = readOpenChannel(channel, highestLoaded, this.now());
    if (read) {
      this.log.info(read.log);
      this.raise(channel.id, read.seq);
      workspaceStore.setState((state) => ({
        channels: state.channels.map((entry) => (entry.id === channel.id ? { ...entry, ...read.change } : entry)),
      }));
      this.realtime.markChannelAsRead(channel.id, read.receipt);
      return;
    }
    const beyond = loadedBeyondMark(workspaceStore.getState().readMarks, channel.id, highestLoaded);
    if (beyond > 0) {
      this.raise(channel.id, beyond);
      this.realtime.markChannelAsRead(channel.id, { timestamp: this.now(), lastReadSeq: beyond });
    }
  }

  private raise(channelId: string, seq: number): void {
    workspaceStore.setState((state) => {
      const readMarks = raiseReadMark(state.readMarks, channelId, seq);
      return readMarks === state.readMarks ? state : { readMarks };
    });
  }
}

let instance: UnreadSync | null = null;

/** The frame's one instance, made on first use (the realtime client exists by then). */
export function getUnreadSync(realtime: () => Receipts): UnreadSync {
  instance ??= new UnreadSync({ realtime: realtime() });
  return instance;
}
