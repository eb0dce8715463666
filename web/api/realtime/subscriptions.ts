import { RealtimeListeners, type RealtimeListener, type Unsubscribe } from "./events";

/** The public `on…` registrations; each returns the function that removes the listener. */
export class RealtimeSubscriptions {
  protected readonly listeners = new RealtimeListeners();

  onUnreadUpdate(listener: RealtimeListener<"unread">): Unsubscribe {
    return this.listeners.add("unread", listener);
  }
  onChannelDeleted(listener: RealtimeListener<"channelDeleted">): Unsubscribe {
    return this.listeners.add("channelDeleted", listener);
  }
  onChannelMembershipAdded(listener: RealtimeListener<"channelMembershipAdded">): Unsubscribe {
    return this.listeners.add("channelMembershipAdded", listener);
  }
  onWorkspaceAccessRevoked(listener: RealtimeListener<"workspaceAccessRevoked">): Unsubscribe {
    return this.listeners.add("workspaceAccessRevoked", listener);
  }
  /** Membership listeners only hear roles that grant access: "owner", "admin", "member". */
  onWorkspaceMembershipChanged(listener: RealtimeListener<"membershipChanged">): Unsubscribe {
    return this.listeners.add("membershipChanged", listener);
  }
  onMessage(listener: RealtimeListener<"message">): Unsubscribe {
    return this.listeners.add("message", listener);
  }
  onMessageEdit(listener: RealtimeListener<"messageEdit">): Unsubscribe {
    return this.listeners.add("messageEdit", listener);
  }
  onMessageDelete(listener: RealtimeListener<"messageDelete">): Unsubscribe {
    return this.listeners.add("messageDelete", listener);
  }
  onThreadAdded(listener: RealtimeListener<"threadAdded">): Unsubscribe {
    return this.listeners.add("threadAdded", listener);
  }
  onThreadEdited(listener: RealtimeListener<"threadEdited">): Unsubscribe {
    return this.listeners.add("threadEdited", listener);
  }
  onThreadDeleted(listener: RealtimeListener<"threadDeleted">): Unsubscribe {
    return this.listeners.add("threadDeleted", listener);
  }
  onReactionToggled(listener: RealtimeListener<"reactionToggled">): Unsubscribe {
    return this.listeners.add("reactionToggled", listener);
  }
  onMessagePinned(listener: RealtimeListener<"messagePinned">): Unsubscribe {
    return this.listeners.add("messagePinned", listener);
  }
  onMessageUnpinned(listener: RealtimeListener<"messageUnpinned">): Unsubscribe {
    return this.listeners.add("messageUnpinned", listener);
  }
  onPresenceBatch(listener: RealtimeListener<"presenceBatch">): Unsubscribe {
    return this.listeners.add("presenceBatch", listener);
  }
  onAttachmentTranscodeUpdated(listener: RealtimeListener<"attachmentTranscodeUpdated">): Unsubscribe {
    return this.listeners.add("attachmentTranscodeUpdated", listener);
  }
  onCallStarted(listener: RealtimeListener<"callStarted">): Unsubscribe {
    return this.listeners.add("callStarted", listener);
  }
  onCallUpdated(listener: RealtimeListener<"callUpdated">): Unsubscribe {
    return this.listeners.add("callUpdated", listener);
  }
  onCallJoined(listener: RealtimeListener<"callJoined">): Unsubscribe {
    return this.listeners.add("callJoined", listener);
  }
  onCallLeft(listener: RealtimeListener<"callLeft">): Unsubscribe {
    return this.listeners.add("callLeft", listener);
  }
  onCallDeclined(listener: RealtimeListener<"callDeclined">): Unsubscribe {
    return this.listeners.add("callDeclined", listener);
  }
  onCallMissed(listener: RealtimeListener<"callMissed">): Unsubscribe {
    return this.listeners.add("callMissed", listener);
  }
  onCallEnded(listener: RealtimeListener<"callEnded">): Unsubscribe {
    return this.listeners.add("callEnded", listener);
  }
  onCallRingingStopped(listener: RealtimeListener<"callRingingStopped">): Unsubscribe {
    return this.listeners.add("callRingingStopped", listener);
  }
}
