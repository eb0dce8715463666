import type { UrlPart } from "../buildUrl";
import { requestJson } from "../request";

export interface PollEndpoints {
  /** The poll message itself arrives through the realtime "message" event; the answer is not used. */
  createPoll(args: { token: string; channelId: string; question: string; options: string[] }): Promise<void>;
}

export function createPollEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): PollEndpoints {
  return {
    async createPoll({ token, channelId, question, options }) {
      await requestJson(buildChatUrl("channels", channelId, "polls"), {
        method: "POST",
        token,
        body: { question, options },
        fallbackError: "Failed to create poll",
      });
    },
  };
}
