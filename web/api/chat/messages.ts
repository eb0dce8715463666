import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestJson } from "../request";
import { isRecord } from "../wireValues";

/**
 * A message as the chat service sends it. Only the id is checked here; the
 * message store normalises every other field, since their types vary between
 * service versions (numbers as text, lists as JSON text).
 */
export type WireMessage = { id: string | number; [field: string]: unknown };
// A check rather than an object schema: an object schema copies every field of every
// record, which a channel of thousands of messages pays for on each open.
function isWireMessage(value: unknown): value is WireMessage {
  return isRecord(value) && (typeof value.id === "string" || typeof value.id === "number");
}
export const wireMessageSchema = z.custom<WireMessage>(isWireMessage, { message: "a message without an id" });

const seqSchema = z.number().nullish().catch(null).transform((value) => value ?? null);
const hasMoreSchema = z.boolean().nullish().catch(false).transform((value) => value ?? false);
// One check over the list: an array schema runs the element check's machinery per record.
const messageListSchema = z
  .custom<WireMessage[]>((value) => Array.isArray(value) && value.every(isWireMessage), { message: "a message list with a message without an id" })
  .nullish()
  .transform((value) => value ?? []);

const bootstrapSchema = z.object({
  messages: messageListSchema,
  hasMore: hasMoreSchema,
  latestSeq: seqSchema,
  oldestSeq: seqSchema,
});
export type ChannelBootstrap = z.output<typeof bootstrapSchema>;

const olderPageSchema = z.object({ messages: messageListSchema, hasMore: hasMoreSchema, oldestSeq: seqSchema });
export type OlderMessagesPage = z.output<typeof olderPageSchema>;

const afterPageSchema = z.object({ messages: messageListSchema });

const sentSchema = z.object({ message: wireMessageSchema });

export interface MessageEndpoints {
  fetchChannelBootstrap(args: { token: string; channelId: string }): Promise<ChannelBootstrap>;
  /** Pages before a message id when one is given, else before a sequence number. */
  fetchOlderChannelMessages(args: {
    token: string;
    channelId: string;
    beforeId?: string | null;
    beforeSeq?: number | null;
    limit?: number;
  }): Promise<OlderMessagesPage>;
  fetchChannelMessagesAfterSeq(args: {
    token: string;
    channelId: string;
    afterSeq: number;
    limit?: number;
  }): Promise<{ messages: WireMessage[] }>;
  addMessage(args: { token: string; channelId: string; text: string; attachmentIds?: string[] }): Promise<WireMessage>;
}

export function createMessageEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): MessageEndpoints {
  return {
    async fetchChannelBootstrap({ token, channelId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "bootstrap"), {
        token,
        fallbackError: "Failed to bootstrap channel",
      });
      return bootstrapSchema.parse(answer);
    },

    async fetchOlderChannelMessages({ token, channelId, beforeId, beforeSeq, limit = 50 }) {
      const query = beforeId ? { beforeId, limit } : { beforeSeq, limit };
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages", "paginated", { query }), {
        token,
        fallbackError: "Failed to load older messages",
      });
      return olderPageSchema.parse(answer);
    },

    async fetchChannelMessagesAfterSeq({ token, channelId, afterSeq, limit = 100 }) {
      const query = { afterSeq, limit };
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages", "paginated", { query }), {
        token,
        fallbackError: "Failed to catch up channel messages",
      });
      return afterPageSchema.parse(answer);
    },

    async addMessage({ token, channelId, text, attachmentIds }) {
      const body = attachmentIds && attachmentIds.length > 0 ? { text, attachmentIds } : { text };
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages"), {
        method: "POST",
        token,
        body,
        fallbackError: "Failed to send message",
      });
      return sentSchema.parse(answer).message;
    },
  };
}
