import type { MembershipRole, RealtimeEventName, RealtimeListeners, WireRecord, WireRecordWithId } from "./events";
import {
  parseServerFrame,
  resolveMessageUpdate,
  type CallEventType,
  type MessageBlocksUpdate,
  type ServerMessage,
  type TaskServerEvent,
} from "./serverMessages";

export type LogLevel = "info" | "warn" | "error";
export type RealtimeLog = (level: LogLevel, message: string, fields?: { [key: string]: unknown }) => void;

/**
 * The channel message store's side of the message events. It runs before the event's
 * subscribers, so they see the store already updated; whether an event concerns the
 * open channel is the store's decision.
 */
export interface MessageStoreHandler {
  message(channelId: string, message: WireRecordWithId): void;
  messageEdited(channelId: string, message: WireRecord & { id: string }): void;
  messageUpdated(update: MessageBlocksUpdate): void;
  messageDeleted(channelId: string, messageId: string): void;
  threadAdded(channelId: string, thread: WireRecord): void;
  reactionToggled(channelId: string, messageId: string, reactions: unknown[]): void;
  attachmentTranscodeUpdated(event: {
    channelId: string;
    attachment: WireRecord;
    messageIds: string[];
    threadReplyIds: string[];
    parentMessageIds: string[];
  }): void;
}

export type TaskEventHandler = (event: TaskServerEvent) => void;
/** `channelId` names the conversation the notification is about, when the event carries it. */
export type NotificationHandler = (notification: { title: string; body: string; channelId: string | null }) => void;

export interface DispatchContext {
  listeners: RealtimeListeners;
  subscribedChannels: Set<string>;
  messageStore: MessageStoreHandler | null;
  taskEvents: TaskEventHandler | null;
  notifications: NotificationHandler | null;
  log: RealtimeLog;
}

type CallEventName = Exclude<Extract<RealtimeEventName, `call${string}`>, "callRingingStopped">;

const CALL_EVENTS: { [T in CallEventType]: CallEventName } = {
  "call-started": "callStarted",
  "call-updated": "callUpdated",
  "call-joined": "callJoined",
  "call-left": "callLeft",
  "call-declined": "callDeclined",
  "call-missed": "callMissed",
  "call-ended": "callEnded",
};

const MEMBERSHIP_ROLES: readonly unknown[] = ["owner", "admin", "member"] satisfies MembershipRole[];

function isMembershipRole(role: unknown): role is MembershipRole {
  return MEMBERSHIP_ROLES.includes(role);
}

function assertNever(value: never): never {
  throw new Error(`Unhandled server message: ${JSON.stringify(value)}`);
}

export function reportProcessingFailure(log: RealtimeLog, error: unknown): void {
  log("error", "Failed to process message:", { error });
}

/**
 * Routes one decoded server message. Every failure is contained here: a malformed
 * message or a throwing handler is logged and the connection carries on.
 */
export function dispatchServerMessage(value: unknown, context: DispatchContext): void {
  try {
    const frame = parseServerFrame(value);
    if (frame.kind === "task") {
      context.taskEvents?.(frame.event);
    } else if (frame.kind === "known") {
      handleMessage(frame.message, context);
    }
  } catch (error) {
    reportProcessingFailure(context.log, error);
  }
}

function handleMessage(message: ServerMessage, context: DispatchContext): void {
  const { listeners, messageStore: store } = context;
  switch (message.type) {
    case "authenticated":
    case "presence-batch":
    case "joined":
      // The first two are handled by the connection itself; "joined" confirms nothing we track.
      return;
    case "error":
      context.log("error", "Error:", { error: message.error });
      return;
    case "unread-count-update":
      listeners.emit("unread", message.channelId, message.unreadCount, message.lastMessageSeq);
      return;
    case "unread-count-batch":
      for (const update of message.updates) {
        listeners.emit("unread", update.channelId, update.unreadCount, update.lastMessageSeq);
      }
      return;
    case "mark-read-ack":
      listeners.emit("unread", message.channelId, message.unreadCount, message.lastReadSeq);
      return;
    case "channel-deleted":
      context.subscribedChannels.delete(message.channelId);
      listeners.emit("channelDeleted", message.channelId);
      return;
    case "channel-membership-added":
      listeners.emit("channelMembershipAdded", message.channelId, message.orgId);
      return;
    case "workspace-access-revoked":
      listeners.emit("workspaceAccessRevoked", {
        orgId: message.orgId,
        replacementToken: message.replacementToken,
        replacementOrgId: message.replacementOrgId,
      });
      return;
    case "workspace-membership-changed":
      if (isMembershipRole(message.role)) listeners.emit("membershipChanged", message.orgId, message.role);
      return;
    case "notification":
      context.notifications?.({ title: message.title, body: message.body, channelId: message.channelId });
      return;
    case "message":
      store?.message(message.channelId, message.message);
      listeners.emit("message", message.channelId, message.message);
      return;
    case "message-edited": {
      const edited = { ...message.message, id: String(message.message.id) };
      store?.messageEdited(message.channelId, edited);
      listeners.emit("messageEdit", message.channelId, edited);
      return;
    }
    case "message_updated": {
      const update = resolveMessageUpdate(message);
      if (!update) {
        context.log("warn", "Ignoring malformed message_updated event");
        return;
      }
      store?.messageUpdated(update);
      return;
    }
    case "message-deleted":
      store?.messageDeleted(message.channelId, message.messageId);
      listeners.emit("messageDelete", message.channelId, message.messageId);
      return;
    case "thread-added":
      store?.threadAdded(message.channelId, message.thread);
      listeners.emit("threadAdded", message.channelId, message.thread);
      return;
    case "thread-edited":
      listeners.emit("threadEdited", message.channelId, message.thread);
      return;
    case "thread-deleted":
      listeners.emit("threadDeleted", message.channelId, message.threadId, message.parentMessageId);
      return;
    case "reaction-toggled":
      store?.reactionToggled(message.channelId, message.messageId, message.reactions);
      listeners.emit("reactionToggled", message.channelId, message.messageId, message.reactions);
      return;
    case "message-pinned":
      listeners.emit("messagePinned", message.channelId, message.pin);
      return;
    case "message-unpinned":
      listeners.emit("messageUnpinned", message.channelId, message.messageId);
      return;
    case "attachment-transcode-updated": {
      const { channelId, attachment, messageIds, threadReplyIds, parentMessageIds } = message;
      store?.attachmentTranscodeUpdated({ channelId, attachment, messageIds, threadReplyIds, parentMessageIds });
      listeners.emit("attachmentTranscodeUpdated", channelId, attachment, messageIds, threadReplyIds, parentMessageIds);
      return;
    }
    case "call-started":
    case "call-updated":
    case "call-joined":
    case "call-left":
    case "call-declined":
    case "call-missed":
    case "call-ended":
      listeners.emit(CALL_EVENTS[message.type], message.channelId, message.call);
      return;
    case "call-ringing-stopped":
      listeners.emit("callRingingStopped", message.channelId, message.callId, message.reason);
      return;
    default:
      assertNever(message);
  }
}
