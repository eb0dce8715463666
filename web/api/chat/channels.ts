import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestJson } from "../request";

// The service's snake-case record; fields the interface does not know yet are kept.
export const channelSchema = z.looseObject({
  id: z.string(),
  name: z.string(),
  description: z.string().nullable().optional(),
  is_public: z.boolean().optional(),
  is_dm: z.boolean().optional(),
  org_id: z.string().nullable().optional(),
  created_at: z.string().optional(),
  dm_other_user_name: z.string().nullable().optional(),
  dm_other_user_email: z.string().nullable().optional(),
  unread_count: z.number().optional(),
  last_read_at: z.string().nullable().optional(),
  last_read_seq: z.number().nullable().optional(),
});

export type Channel = z.infer<typeof channelSchema>;

const channelListSchema = z.object({ channels: z.array(channelSchema) });

export interface ChannelEndpoints {
  listChannels(args: { token: string }): Promise<Channel[]>;
}

export function createChannelEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): ChannelEndpoints {
  return {
    async listChannels({ token }) {
      const answer = await requestJson(buildChatUrl("channels"), { token, fallbackError: "Request failed" });
      return channelListSchema.parse(answer).channels;
    },
  };
}
