import type { ActivityEntry, ActivityKind } from "./activityEntry";

export const ACTIVITY_PAGE_SIZE = 30;

export type ActivityFilter = "All" | "Mentions" | "Reactions" | "Threads" | "Keywords";
export const ACTIVITY_FILTERS: readonly ActivityFilter[] = ["All", "Mentions", "Reactions", "Threads", "Keywords"];

const FILTER_KINDS: Record<Exclude<ActivityFilter, "All">, readonly ActivityKind[]> = {
  Mentions: ["mention", "channel_mention", "here_mention"],
  Reactions: ["reaction"],
  Threads: ["thread_reply"],
  Keywords: ["keyword"],
};

export const FILTER_HINTS: Record<ActivityFilter, string> = {
  All: "Mentions, reactions, thread replies, and keyword matches will appear here.",
  Mentions: "Direct mentions, @channel, and @here messages will appear here.",
  Reactions: "Reactions to your messages will appear here.",
  Threads: "Replies in threads you follow will appear here.",
  Keywords: "Messages matching your notification keywords will appear here.",
};

export function filterEntries(entries: readonly ActivityEntry[], filter: ActivityFilter): ActivityEntry[] {
  if (filter === "All") return [...entries];
  const kinds = FILTER_KINDS[filter];
  return entries.filter((entry) => kinds.includes(entry.kind));
}

/** A later page appended, without entries already loaded, in the order received. */
export function appendPage(loaded: readonly ActivityEntry[], page: readonly ActivityEntry[]): ActivityEntry[] {
  const seen = new Set(loaded.map((entry) => entry.id));
  const out = [...loaded];
  for (const entry of page) {
    if (seen.has(entry.id)) continue;
    seen.add(entry.id);
    out.push(entry);
  }
  return out;
}

/** Ids of a page's unread entries to mark read: trimmed, empty ones dropped. */
export function unreadIdsOf(page: readonly ActivityEntry[]): string[] {
  return page.filter((entry) => entry.unread).map((entry) => entry.id.trim()).filter((id) => id !== "");
}

export function unreadCount(entries: readonly ActivityEntry[]): number {
  return entries.reduce((count, entry) => count + (entry.unread ? 1 : 0), 0);
}

export const ACTION_TEXT: Record<ActivityKind, string> = {
  mention: "mentioned you",
  channel_mention: "mentioned the channel",
  here_mention: "mentioned people here",
  keyword: "matched your keyword",
  thread_reply: "replied in a thread",
  reaction: "reacted",
};

export function actionText(entry: Pick<ActivityEntry, "kind" | "emoji">): string {
  if (entry.kind === "reaction" && entry.emoji) return `reacted ${entry.emoji}`;
  return ACTION_TEXT[entry.kind];
}

export function placeLabel(entry: Pick<ActivityEntry, "isDm" | "channelName">): string {
  if (entry.isDm) return "Direct message";
  return entry.channelName ? `#${entry.channelName}` : "Channel";
}

/** First letters of the first two words, upper-cased; "?" when there are none. */
export function nameInitials(name: string): string {
  const letters = name
    .trim()
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join("")
    .toUpperCase();
  return letters || "?";
}
