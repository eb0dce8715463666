import type { Channel } from "../api/chat/channels";
import type { SearchResult } from "../api/chat/search";
import type { ListedMember } from "../messaging/channels/channelLists";

function channel(id: string, name: string, lastMessageAt: number, extra: Partial<Channel> = {}): Channel {
  return { id, name, is_public: true, is_dm: false, last_message_timestamp: lastMessageAt, ...extra };
}

/** A small workspace: ada is signed in and has a direct conversation with grace only. */
export const paletteChannels: Channel[] = [
  channel("c-general", "general", 5_000),
  channel("c-engineering", "engineering", 9_000),
  channel("c-design", "design", 1_000, { is_public: false }),
  channel("c-random", "random", 7_000),
  channel("c-history", "history", 3_000),
  channel("c-assistant", "assistant", 99_000),
  channel("c-dm-grace", "DM-grace", 8_000, { is_public: false, is_dm: true, dm_other_user_name: "Grace Hopper", dm_other_user_email: "grace@demo.test" }),
];

export const paletteMembers: ListedMember[] = [
  { id: "u-ada", first_name: "Ada", last_name: "Lovelace", email: "ada@demo.test" },
  { id: "u-grace", first_name: "Grace", last_name: "Hopper", email: "grace@demo.test" },
  { id: "u-linus", first_name: "Linus", last_name: "Torvalds", email: "linus@demo.test" },
  { id: "u-margaret", first_name: "Margaret", last_name: "Hamilton", email: "mh@apollo.test" },
];

export function searchResult(id: string, fields: Partial<SearchResult> = {}): SearchResult {
  return {
    kind: "message",
    id,
    channelId: "c-history",
    channelName: "history",
    messageId: id,
    threadId: null,
    postId: null,
    fileId: null,
    authorId: "u-grace",
    authorName: "Grace Hopper",
    createdAt: 1_700_000_000_000,
    isDm: false,
    title: null,
    snippet: `snippet of ${id}`,
    ranges: [],
    ...fields,
  };
}
