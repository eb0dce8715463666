import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestEmpty, requestJson } from "../request";
import { getStoredToken } from "../session/storage";

type Fields = { [key: string]: unknown };

const wireRecord = z.record(z.string(), z.unknown());
const recordList = z
  .array(z.unknown())
  .nullish()
  .transform((list) => (list ?? []).filter((entry): entry is Fields => typeof entry === "object" && entry !== null && !Array.isArray(entry)));

const reactionsSchema = z.object({ reactions: recordList });
const threadsSchema = z.object({ threads: recordList });
const replySchema = z.looseObject({ id: z.union([z.string(), z.number()]) });
const pinsSchema = z.object({ pins: recordList });
const bookmarkIdsSchema = z.object({
  messageIds: z
    .array(z.union([z.string(), z.number()]))
    .nullish()
    .transform((ids) => (ids ?? []).map(String)),
});
const bookmarksSchema = z.object({ bookmarks: recordList });
const voteSchema = z.looseObject({ blocks: z.unknown().optional(), pollData: wireRecord.nullish() });

export type WireRecord = Fields;
export type WireReply = z.infer<typeof replySchema>;
export type ReactionOp = "add" | "remove";
export interface PollVoteAnswer {
  blocks?: unknown;
  pollData?: Fields;
}

/** Message-level operations take the session token from storage themselves. */
function requireToken(): string {
  const token = getStoredToken();
  if (!token) throw new Error("No auth token found");
  return token;
}

export interface MessageOperationEndpoints {
  editMessage(args: { channelId: string; messageId: string; text: string }): Promise<void>;
  deleteMessage(args: { channelId: string; messageId: string }): Promise<void>;
  toggleReaction(args: { channelId: string; messageId: string; emoji: string; op: ReactionOp }): Promise<void>;
  fetchMessageReactions(args: { token: string; channelId: string; messageId: string }): Promise<WireRecord[]>;
  fetchThreads(args: { token: string; channelId: string; parentMessageId: string }): Promise<WireRecord[]>;
  addThreadReply(args: {
    channelId: string;
    parentMessageId: string;
    text: string;
    attachmentIds?: string[];
  }): Promise<WireReply>;
  editThreadReply(args: { channelId: string; threadId: string; text: string }): Promise<void>;
  deleteThreadReply(args: { channelId: string; threadId: string }): Promise<void>;
  fetchChannelPins(args: { token: string; channelId: string }): Promise<WireRecord[]>;
  fetchAllPins(token: string): Promise<WireRecord[]>;
  pinMessage(args: { channelId: string; messageId: string }): Promise<void>;
  unpinMessage(args: { channelId: string; messageId: string }): Promise<void>;
  fetchChannelBookmarks(args: { token: string; channelId: string }): Promise<string[]>;
  fetchAllBookmarks(token: string): Promise<WireRecord[]>;
  addBookmark(args: { token: string; channelId: string; messageId: string }): Promise<void>;
  deleteBookmark(args: { token: string; bookmarkId: string }): Promise<void>;
  votePoll(args: { token: string; messageId: string; actionId: string; value: string }): Promise<PollVoteAnswer>;
}

export function createMessageOperationEndpoints(
  buildChatUrl: (...parts: UrlPart[]) => string,
  log: Pick<Console, "log"> = console,
): MessageOperationEndpoints {
  /** A message-level call: the stored token, then "[label] …" before sending and after success. */
  async function messageCall<T>(
    label: string,
    starting: readonly [string, ...unknown[]],
    done: string,
    send: (token: string) => Promise<T>,
  ): Promise<T> {
    const token = requireToken();
    const [text, ...details] = starting;
    log.log(`[${label}] ${text}`, ...details);
    const result = await send(token);
    log.log(`[${label}] ${done}`);
    return result;
  }

  return {
    editMessage({ channelId, messageId, text }) {
      return messageCall("editMessage", ["Editing message:", messageId, "new text:", text], "Message edited successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "messages", messageId, "edit"), {
          method: "POST",
          token,
          body: { text },
          fallbackError: "Failed to edit message",
        }),
      );
    },

    deleteMessage({ channelId, messageId }) {
      return messageCall("deleteMessage", ["Deleting message:", messageId], "Message deleted successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "messages", messageId), {
          method: "DELETE",
          token,
          fallbackError: "Failed to delete message",
        }),
      );
    },

    toggleReaction({ channelId, messageId, emoji, op }) {
      return messageCall("toggleReaction", ["Toggling reaction:", emoji, op], "Reaction toggled successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "reactions"), {
          method: "POST",
          token,
          body: { messageId, emoji, op },
          fallbackError: "Failed to toggle reaction",
        }),
      );
    },

    async fetchMessageReactions({ token, channelId, messageId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages", messageId, "reactions"), {
        token,
        fallbackError: "Failed to fetch reactions",
      });
      return reactionsSchema.parse(answer).reactions;
    },

    async fetchThreads({ token, channelId, parentMessageId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "messages", parentMessageId, "threads"), {
        token,
        fallbackError: "Failed to fetch threads",
      });
      return threadsSchema.parse(answer).threads;
    },

    addThreadReply({ channelId, parentMessageId, text, attachmentIds }) {
      return messageCall("addThreadReply", ["Sending thread reply to server"], "Thread reply sent successfully", async (token) => {
        const body = attachmentIds && attachmentIds.length > 0 ? { parentMessageId, text, attachmentIds } : { parentMessageId, text };
        const answer = await requestJson(buildChatUrl("channels", channelId, "threads"), {
          method: "POST",
          token,
          body,
          fallbackError: "Failed to send thread reply",
        });
        return replySchema.parse(answer);
      });
    },

    editThreadReply({ channelId, threadId, text }) {
      return messageCall("editThreadReply", ["Editing thread reply:", threadId], "Thread reply edited successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "threads", threadId, "edit"), {
          method: "POST",
          token,
          body: { text },
          fallbackError: "Failed to edit thread reply",
        }),
      );
    },

    deleteThreadReply({ channelId, threadId }) {
      return messageCall("deleteThreadReply", ["Deleting thread reply:", threadId], "Thread reply deleted successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "threads", threadId), {
          method: "DELETE",
          token,
          fallbackError: "Failed to delete thread reply",
        }),
      );
    },

    async fetchChannelPins({ token, channelId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "pins"), {
        token,
        fallbackError: "Failed to fetch pins",
      });
      return pinsSchema.parse(answer).pins;
    },

    async fetchAllPins(token) {
      const answer = await requestJson(buildChatUrl("pins"), { token });
      return pinsSchema.parse(answer).pins;
    },

    pinMessage({ channelId, messageId }) {
      return messageCall("pinMessage", ["Pinning message:", messageId.slice(0, 8)], "Message pinned successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "pins"), {
          method: "POST",
          token,
          body: { messageId },
          fallbackError: "Failed to pin message",
        }),
      );
    },

    unpinMessage({ channelId, messageId }) {
      return messageCall("unpinMessage", ["Unpinning message:", messageId.slice(0, 8)], "Message unpinned successfully", (token) =>
        requestEmpty(buildChatUrl("channels", channelId, "pins", messageId), {
          method: "DELETE",
          token,
          fallbackError: "Failed to unpin message",
        }),
      );
    },

    async fetchChannelBookmarks({ token, channelId }) {
      const answer = await requestJson(buildChatUrl("channels", channelId, "bookmarks"), {
        token,
        fallbackError: "Failed to load bookmarks",
      });
      return bookmarkIdsSchema.parse(answer).messageIds;
    },

    async fetchAllBookmarks(token) {
      const answer = await requestJson(buildChatUrl("bookmarks"), { token, fallbackError: "Failed to load bookmarks" });
      return bookmarksSchema.parse(answer).bookmarks;
    },

    async addBookmark({ token, channelId, messageId }) {
      await requestEmpty(buildChatUrl("bookmarks"), {
        method: "POST",
        token,
        body: { channelId, messageId },
        fallbackError: "Failed to add bookmark",
      });
    },

    async deleteBookmark({ token, bookmarkId }) {
      await requestEmpty(buildChatUrl("bookmarks", bookmarkId), {
        method: "DELETE",
        token,
        fallbackError: "Failed to remove bookmark",
      });
    },

    async votePoll({ token, messageId, actionId, value }) {
      const answer = await requestJson(buildChatUrl("polls", "vote"), {
        method: "POST",
        token,
        body: { messageId, actionId, value },
        fallbackError: "Failed to vote in poll",
      });
      const parsed = voteSchema.parse(answer);
      const result: PollVoteAnswer = {};
      if (parsed.blocks !== undefined) result.blocks = parsed.blocks;
      if (parsed.pollData) result.pollData = parsed.pollData;
      return result;
    },
  };
}
