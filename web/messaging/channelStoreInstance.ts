import { chatApi } from "../api/chatApiClient";
import { cdnBaseUrl } from "../api/config";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { ChannelStore } from "./channelStore";

/** The interface's one message store, shared by the workspace frame and every view. */
export const channelStore = new ChannelStore({ api: chatApi, cdnBaseUrl, onSessionInvalid });
