import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { resolveListOptions, type ListOptions } from "../listOptions";
import { requestEmpty, requestJson } from "../request";

/** One page of the activity feed; entries are checked where the feed normalises them. */
export interface ActivityPage {
  activity: unknown[];
  next_cursor: string | null;
  has_more: boolean;
}

const pageSchema = z.object({
  activity: z.array(z.unknown()).nullish().catch(null).transform((list) => list ?? []),
  next_cursor: z.string().nullish().catch(null).transform((cursor) => cursor ?? null),
  has_more: z.boolean().nullish().catch(false).transform((more) => more ?? false),
});

export interface ActivityEndpoints {
  fetchActivity(options: ListOptions): Promise<ActivityPage>;
  markActivityRead(args: { token: string | null; ids: string[] }): Promise<void>;
  fetchMentions(options: ListOptions): Promise<unknown>;
  fetchNotificationKeywords(args: { token: string | null }): Promise<unknown>;
  createNotificationKeyword(args: { token: string | null; keyword: string }): Promise<unknown>;
  deleteNotificationKeyword(args: { token: string | null; keywordId: string }): Promise<void>;
}

export function createActivityEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): ActivityEndpoints {
  const listUrl = (path: string, options: ListOptions) => {
    const { token, query } = resolveListOptions(options);
    return { token, url: buildChatUrl(path, { query }) };
  };
  return {
    async fetchActivity(options) {
      const { token, url } = listUrl("activity", options);
      const answer = await requestJson(url, { token, fallbackError: "Failed to load activity" });
      const page = pageSchema.safeParse(answer);
      return page.success ? page.data : { activity: [], next_cursor: null, has_more: false };
    },

    async markActivityRead({ token, ids }) {
      await requestEmpty(buildChatUrl("activity", "read"), {
        method: "POST",
        token,
        body: { ids },
        fallbackError: "Failed to mark activity read",
      });
    },

    async fetchMentions(options) {
      const { token, url } = listUrl("mentions", options);
      return requestJson(url, { token, fallbackError: "Failed to load mentions" });
    },

    async fetchNotificationKeywords({ token }) {
      return requestJson(buildChatUrl("activity", "keywords"), {
        token,
        fallbackError: "Failed to load notification keywords",
      });
    },

    async createNotificationKeyword({ token, keyword }) {
      return requestJson(buildChatUrl("activity", "keywords"), {
        method: "POST",
        token,
        body: { keyword },
        fallbackError: "Failed to save notification keyword",
      });
    },

    async deleteNotificationKeyword({ token, keywordId }) {
      await requestEmpty(buildChatUrl("activity", "keywords", keywordId), {
        method: "DELETE",
        token,
        fallbackError: "Failed to delete notification keyword",
      });
    },
  };
}
