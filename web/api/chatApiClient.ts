import { buildUrl, type UrlPart } from "./buildUrl";
import { chatApiUrl } from "./config";
import { createChannelEndpoints, type ChannelEndpoints } from "./chat/channels";

// Each area of the chat service contributes its endpoints from its own module
// under api/chat/; this record is the one place that assembles them.
export interface ChatApiClient extends ChannelEndpoints {
  buildChatUrl(...parts: UrlPart[]): string;
}

export function createChatApiClient(baseUrl: string = chatApiUrl): ChatApiClient {
  const buildChatUrl = (...parts: UrlPart[]): string => buildUrl(baseUrl, ...parts);
  return {
    buildChatUrl,
    ...createChannelEndpoints(buildChatUrl),
  };
}

/** The interface's one chat API client. */
export const chatApi: ChatApiClient = createChatApiClient();
