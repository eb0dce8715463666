import type { MessageEndpoints } from "../api/chat/messages";
import { failureMessage, isUnauthorized } from "../api/request";
import { onSessionInvalid } from "../api/session/sessionOperations";
import type { ChannelStore } from "./channelStore";
import { plainMessage, TEMP_ID_PREFIX, type Message } from "./messageTypes";
import { plainTextOf } from "./plainText";

export interface SendDependencies {
  api: Pick<MessageEndpoints, "addMessage">;
  /** The stored session token; sending reads it itself, as every message action does. */
  getToken(): string | null;
  /** Blocking notice for a failed send that has no item to carry the error. */
  alert(text: string): void;
  randomId(): string;
  now(): number;
  /** A 401 ends the session; the sign-out itself unless a test stands in for it. */
  onSessionInvalid?(): void;
}

export interface OutgoingMessage {
  text: string;
  attachmentIds?: string[];
  /**
   * A message with attachments has no item to mark failed: after the alert the
   * composer takes its text and uploaded files back, so nothing is lost.
   */
  onUnsent?(): void;
}

/** A refused token ends the session: nothing is left to mark failed or to retry. */
function endsSession(deps: SendDependencies, error: unknown): boolean {
  if (!isUnauthorized(error)) return false;
  (deps.onSessionInvalid ?? onSessionInvalid)();
  return true;
}

async function post(deps: SendDependencies, channelId: string, text: string, attachmentIds?: string[]) {
  const token = deps.getToken();
  if (!token) throw new Error("No auth token found");
  return deps.api.addMessage({ token, channelId, text, ...(attachmentIds?.length ? { attachmentIds } : {}) });
}

/**
 * Sends the composer's message. Returns false when there was nothing to send (no open
 * channel, no user, blank text without attachments); otherwise the caller clears the
 * composer at once via `onAccepted`, before the request runs.
 */
export function sendMessage(
  store: ChannelStore,
  deps: SendDependencies,
  outgoing: OutgoingMessage,
  onAccepted: () => void = () => {},
): { accepted: boolean; done: Promise<void> } {
  const { channelId, currentUserId } = store.snapshot;
  const attachmentIds = outgoing.attachmentIds ?? [];
  if (!channelId || !currentUserId || (plainTextOf(outgoing.text) === "" && attachmentIds.length === 0)) {
    return { accepted: false, done: Promise.resolve() };
  }
  onAccepted();
  const text = outgoing.text.trim();
  let tempId: string | null = null;
  if (attachmentIds.length === 0) {
    tempId = `${TEMP_ID_PREFIX}${deps.randomId()}`;
    store.addMessage(optimisticRecord(tempId, text, currentUserId, deps.now()));
  }
  const done = (async () => {
    try {
      const wire = await post(deps, channelId, text, attachmentIds);
      const record = store.normalise(wire);
      if (tempId) store.confirmOptimisticMessage(tempId, record, channelId);
      else if (store.snapshot.channelId === channelId && !store.snapshot.messages.has(record.id)) store.addMessage(record);
    } catch (error) {
      console.error("[handleSendMessage] Failed to send message:", error);
      if (endsSession(deps, error)) return;
      const message = failureMessage(error, "Unknown error");
      if (tempId) store.markMessageAsFailed(tempId, message, channelId);
      else {
        deps.alert(`Failed to send message: ${message}`);
        outgoing.onUnsent?.();
      }
    }
  })();
  return { accepted: true, done };
}

/** Sends a failed message again under the same temporary id. */
export async function retryMessage(store: ChannelStore, deps: SendDependencies, messageId: string): Promise<void> {
  const { channelId } = store.snapshot;
  const failed = store.snapshot.messages.get(messageId);
  if (!channelId || !failed?._failed) return;
  const { _error: _dropped, ...rest } = failed;
  store.addMessage({ ...rest, _optimistic: true, _failed: false });
  try {
    const wire = await post(deps, channelId, failed.text, failed._attachmentIds);
    store.confirmOptimisticMessage(messageId, store.normalise(wire), channelId);
  } catch (error) {
    console.error("[handleRetryMessage] Retry failed:", error);
    if (endsSession(deps, error)) return;
    store.markMessageAsFailed(messageId, failureMessage(error, "Failed to send message"), channelId);
  }
}

function optimisticRecord(id: string, text: string, userId: string, now: number): Message {
  return plainMessage({ id, text, userId, timestamp: now, _optimistic: true });
}
