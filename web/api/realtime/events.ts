/** A service record passed through as the service sent it; its owner interprets the fields. */
export type WireRecord = { [key: string]: unknown };

/** A wire record whose `id` is known to be present. */
export type WireRecordWithId = WireRecord & { id: string | number };

export interface PresenceEntry {
  userId: string;
  presence: string;
  [key: string]: unknown;
}

export interface WorkspaceAccessRevokedEvent {
  orgId: string | null;
  replacementToken: string | null;
  replacementOrgId: string | null;
}

export type MembershipRole = "owner" | "admin" | "member";

/** Argument lists of every event the client emits, keyed by event name. */
export interface RealtimeEventMap {
  unread: [channelId: string, unreadCount: number, seq: number | null];
  channelDeleted: [channelId: string];
  channelMembershipAdded: [channelId: string, orgId: string | null];
  workspaceAccessRevoked: [event: WorkspaceAccessRevokedEvent];
  message: [channelId: string, message: WireRecordWithId];
  messageEdit: [channelId: string, message: WireRecord & { id: string }];
  messageDelete: [channelId: string, messageId: string];
  threadAdded: [channelId: string, thread: WireRecord];
  threadEdited: [channelId: string, thread: WireRecord];
  threadDeleted: [channelId: string, threadId: string, parentMessageId: string | null];
  reactionToggled: [channelId: string, messageId: string, reactions: unknown[]];
  messagePinned: [channelId: string, pin: WireRecord];
  messageUnpinned: [channelId: string, messageId: string];
  presenceBatch: [users: PresenceEntry[]];
  attachmentTranscodeUpdated: [
    channelId: string,
    attachment: WireRecord,
    messageIds: string[],
    threadReplyIds: string[],
    parentMessageIds: string[],
  ];
  callStarted: [channelId: string, call: WireRecord];
  callUpdated: [channelId: string, call: WireRecord];
  callJoined: [channelId: string, call: WireRecord];
  callLeft: [channelId: string, call: WireRecord];
  callDeclined: [channelId: string, call: WireRecord];
  callMissed: [channelId: string, call: WireRecord];
  callEnded: [channelId: string, call: WireRecord];
  callRingingStopped: [channelId: string, callId: string, reason: string | null];
  membershipChanged: [orgId: string, role: MembershipRole];
}

export type RealtimeEventName = keyof RealtimeEventMap;
export type RealtimeListener<K extends RealtimeEventName> = (...args: RealtimeEventMap[K]) => void;
export type Unsubscribe = () => void;

/**
 * Listener sets per event name. Listeners run in the order they were added; a listener
 * that throws ends the delivery of that event, and the caller reports the failure.
 */
export class RealtimeListeners {
  private readonly sets: { [K in RealtimeEventName]?: Set<RealtimeListener<K>> } = {};

  add<K extends RealtimeEventName>(event: K, listener: RealtimeListener<K>): Unsubscribe {
    const set: Set<RealtimeListener<K>> = this.sets[event] ?? new Set<RealtimeListener<K>>();
    this.sets[event] = set as (typeof this.sets)[K];
    // Wrapping gives every registration its own identity, so adding the same function
    // twice yields two deliveries and two independent unsubscribes.
    const entry: RealtimeListener<K> = (...args) => listener(...args);
    set.add(entry);
    return () => {
      set.delete(entry);
    };
  }

  emit<K extends RealtimeEventName>(event: K, ...args: RealtimeEventMap[K]): void {
    const set: Set<RealtimeListener<K>> | undefined = this.sets[event];
    if (!set) return;
    // Snapshot, so listeners that unsubscribe during delivery do not skip their neighbours.
    for (const entry of [...set]) entry(...args);
  }
}
