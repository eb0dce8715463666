import { chatApi } from "../../api/chatApiClient";
import { cdnBaseUrl } from "../../api/config";
import { getRealtimeClient } from "../../api/realtime";
import { getStoredToken, USER_ID_KEY } from "../../api/session/storage";
import { channelStore } from "../channelStoreInstance";
import { MessageOperations } from "./messageOperations";

/** The interface's one set of message-operation stores, beside the one channel store. */
export const messageOperations = new MessageOperations({
  api: chatApi,
  channelStore,
  cdnBaseUrl,
  getToken: getStoredToken,
  getUserId: () => localStorage.getItem(USER_ID_KEY),
});

/** Connects the stores to the socket once at start; the frame closes the thread panel through the entry returned. */
export function installMessageOperations(operations: MessageOperations = messageOperations): { closeThread(): void } {
  operations.connect(getRealtimeClient());
  return { closeThread: () => operations.threads.close() };
}
