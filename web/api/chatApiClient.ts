import { buildUrl, type UrlPart } from "./buildUrl";
import { chatApiUrl } from "./config";
import { createActivityEndpoints, type ActivityEndpoints } from "./chat/activity";
import { createChannelEndpoints, type ChannelEndpoints } from "./chat/channels";
import { createMessageEndpoints, type MessageEndpoints } from "./chat/messages";
import { createMessageOperationEndpoints, type MessageOperationEndpoints } from "./chat/messageOperations";
import { createPollEndpoints, type PollEndpoints } from "./chat/polls";
import { createPresenceEndpoints, type PresenceEndpoints } from "./chat/presence";
import { createSearchEndpoints, type SearchEndpoints } from "./chat/search";

// Each area of the chat service contributes its endpoints from its own module
// under api/chat/; this record is the one place that assembles them.
export interface ChatApiClient extends ChannelEndpoints, MessageEndpoints, MessageOperationEndpoints, PresenceEndpoints, ActivityEndpoints, PollEndpoints, SearchEndpoints {
  buildChatUrl(...parts: UrlPart[]): string;
}

export function createChatApiClient(baseUrl: string = chatApiUrl): ChatApiClient {
  const buildChatUrl = (...parts: UrlPart[]): string => buildUrl(baseUrl, ...parts);
  return {
    buildChatUrl,
    ...createChannelEndpoints(buildChatUrl),
    ...createMessageEndpoints(buildChatUrl),
    ...createMessageOperationEndpoints(buildChatUrl),
    ...createPresenceEndpoints(buildChatUrl),
    ...createActivityEndpoints(buildChatUrl),
    ...createPollEndpoints(buildChatUrl),
    ...createSearchEndpoints(buildChatUrl),
  };
}

/** The interface's one chat API client. */
export const chatApi: ChatApiClient = createChatApiClient();
