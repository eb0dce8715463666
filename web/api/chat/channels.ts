import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestEmpty, requestJson } from "../request";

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
  last_message_id: z.union([z.string(), z.number()]).nullable().optional(),
  last_message_seq: z.number().nullable().optional(),
  last_message_text: z.string().nullable().optional(),
  last_message_user_id: z.string().nullable().optional(),
  last_message_timestamp: z.union([z.number(), z.string()]).nullable().optional(),
});

export type Channel = z.infer<typeof channelSchema>;

const channelListSchema = z.object({ channels: z.array(channelSchema) });
const channelAnswerSchema = z.object({ channel: channelSchema });

const channelMemberSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String),
  first_name: z.string().nullable().optional(),
  last_name: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});
const memberListSchema = z.object({ members: z.array(channelMemberSchema) });

/** A member of one channel as the service lists it; presence is the interface's own. */
export type ChannelMemberRecord = z.infer<typeof channelMemberSchema>;

export interface NewChannelFields {
  name: string;
  description: string | null;
  isPublic: boolean;
  orgId: string;
}

/** One change at a time: a new name, or a description (null removes it). */
export type ChannelChange = { name: string } | { description: string | null };

export interface ChannelEndpoints {
  listChannels(args: { token: string }): Promise<Channel[]>;
  createChannel(args: { token: string; channel: NewChannelFields }): Promise<Channel>;
  updateChannel(args: { token: string; channelId: string; change: ChannelChange }): Promise<void>;
  deleteChannel(args: { token: string; channelId: string }): Promise<void>;
  listChannelMembers(args: { token: string; channelId: string }): Promise<ChannelMemberRecord[]>;
  inviteChannelMember(args: { token: string; channelId: string; userId: string }): Promise<void>;
  createDirectMessage(args: { token: string; orgId: string; otherUserId: string }): Promise<Channel>;
}

const FALLBACK = "Request failed";

export function createChannelEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): ChannelEndpoints {
  return {
    async listChannels({ token }) {
      const answer = await requestJson(buildChatUrl("channels"), { token, fallbackError: FALLBACK });
      return channelListSchema.parse(answer).channels;
    },
    async createChannel({ token, channel }) {
      const answer = await requestJson(buildChatUrl("channels"), { method: "POST", token, body: channel, fallbackError: FALLBACK });
      return channelAnswerSchema.parse(answer).channel;
    },
    async updateChannel({ token, channelId, change }) {
      await requestEmpty(buildChatUrl("channels", channelId), { method: "PATCH", token, body: change, fallbackError: FALLBACK });
    },
    async deleteChannel({ token, channelId }) {
      await requestEmpty(buildChatUrl("channels", channelId), { method: "DELETE", token, fallbackError: FALLBACK });
    },
    async listChannelMembers({ token, channelId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "members"), { token, fallbackError: FALLBACK });
      return memberListSchema.parse(answer).members;
    },
    async inviteChannelMember({ token, channelId, userId }) {
      await requestEmpty(buildChatUrl("channels", channelId, "invite"), { method: "POST", token, body: { userId }, fallbackError: FALLBACK });
    },
    async createDirectMessage({ token, orgId, otherUserId }) {
      const answer = await requestJson(buildChatUrl("dms"), { method: "POST", token, body: { orgId, otherUserId }, fallbackError: FALLBACK });
      return channelAnswerSchema.parse(answer).channel;
    },
  };
}
