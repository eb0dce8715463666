import type { Channel } from "../api/chat/channels";
import { directMessageName, isRegularChannel, memberName, membersWithoutDirectMessage, type ListedMember } from "../messaging/channels/channelLists";
import { fuzzyMatch } from "./fuzzy";

export type SwitcherView = "home" | "activity" | "tasks" | "files" | "apps";

/** What the quick switcher can open. */
export type SwitcherTarget =
  | { kind: "channel"; channelId: string }
  | { kind: "direct"; channelId: string }
  | { kind: "person"; memberId: string }
  | { kind: "view"; view: SwitcherView };

export interface SwitcherItem {
  key: string;
  target: SwitcherTarget;
  label: string;
  /** A second line: the person's e-mail, the channel's description. */
  detail: string;
  /** Other texts the item answers to (an e-mail), matched below the label. */
  aliases: string[];
  /** Time of the conversation's latest message, 0 when none. */
  recency: number;
}

export interface RankedItem extends SwitcherItem {
  score: number;
  /** Matched characters of the label. */
  positions: number[];
}

const VIEWS: ReadonlyArray<{ view: SwitcherView; label: string }> = [
  { view: "home", label: "Home" },
  { view: "activity", label: "Activity" },
  { view: "tasks", label: "Tasks" },
  { view: "files", label: "Files" },
  { view: "apps", label: "Apps" },
];

// On equal scores a conversation comes before a person to start one with, and both before a view.
const KIND_ORDER: Record<SwitcherTarget["kind"], number> = { channel: 0, direct: 1, person: 2, view: 3 };

/** An alias match (an e-mail) counts a little less than the same match on the name. */
const ALIAS_DISCOUNT = 50;

export const SWITCHER_LIMIT = 8;
export const RECENT_LIMIT = 8;

function timeOf(value: Channel["last_message_timestamp"] | Channel["created_at"]): number {
  if (typeof value === "number") return value;
  if (typeof value !== "string" || value === "") return 0;
  const numeric = Number(value);
  if (Number.isFinite(numeric)) return numeric;
  const parsed = Date.parse(value);
  return Number.isNaN(parsed) ? 0 : parsed;
}

export interface SwitcherSource {
  channels: readonly Channel[];
  members: readonly ListedMember[];
  currentUserId: string | null;
}

/**
 * Everything the switcher offers: the listed channels, the direct conversations, the
 * members one has no conversation with yet (choosing one starts it) and the views.
 * The assistant channel stays out, as it does in the sidebar.
 */
export function switcherItems({ channels, members, currentUserId }: SwitcherSource): SwitcherItem[] {
  const items: SwitcherItem[] = [];
  const directs = channels.filter((channel) => channel.is_dm === true);
  for (const channel of channels) {
    const recency = timeOf(channel.last_message_timestamp);
    if (channel.is_dm === true) {
      const email = channel.dm_other_user_email?.trim() ?? "";
      items.push({
        key: `direct:${channel.id}`,
        target: { kind: "direct", channelId: channel.id },
        label: directMessageName(channel),
        detail: email,
        aliases: email ? [email] : [],
        recency,
      });
    } else if (isRegularChannel(channel)) {
      items.push({
        key: `channel:${channel.id}`,
        target: { kind: "channel", channelId: channel.id },
        label: channel.name,
        detail: channel.description?.trim() ?? "",
        aliases: [],
        recency,
      });
    }
  }
  for (const member of membersWithoutDirectMessage(members, directs, currentUserId)) {
    const email = member.email?.trim() ?? "";
    items.push({
      key: `person:${member.id}`,
      target: { kind: "person", memberId: member.id },
      label: memberName(member),
      detail: email,
      aliases: email ? [email] : [],
      recency: 0,
    });
  }
  for (const { view, label } of VIEWS) {
    items.push({ key: `view:${view}`, target: { kind: "view", view }, label, detail: "", aliases: [], recency: 0 });
  }
  return items;
}

function rankOne(item: SwitcherItem, query: string): RankedItem | null {
  const onLabel = fuzzyMatch(query, item.label);
  let score = onLabel?.score ?? Number.NEGATIVE_INFINITY;
  for (const alias of item.aliases) {
    const match = fuzzyMatch(query, alias);
    if (match && match.score - ALIAS_DISCOUNT > score) score = match.score - ALIAS_DISCOUNT;
  }
  if (score === Number.NEGATIVE_INFINITY) return null;
  return { ...item, score, positions: onLabel && onLabel.score >= score ? onLabel.positions : [] };
}

function compareRanked(a: RankedItem, b: RankedItem): number {
  return (
    b.score - a.score ||
    KIND_ORDER[a.target.kind] - KIND_ORDER[b.target.kind] ||
    b.recency - a.recency ||
    a.label.localeCompare(b.label)
  );
}

/** The items the query matches, best first, at most `limit`. */
export function rankSwitcher(items: readonly SwitcherItem[], query: string, limit = SWITCHER_LIMIT): RankedItem[] {
  const ranked: RankedItem[] = [];
  for (const item of items) {
    const match = rankOne(item, query);
    if (match) ranked.push(match);
  }
  return ranked.sort(compareRanked).slice(0, limit);
}

/** What the empty palette shows: the conversations with the latest messages. */
export function recentConversations(items: readonly SwitcherItem[], limit = RECENT_LIMIT): RankedItem[] {
  return items
    .filter((item) => item.target.kind === "channel" || item.target.kind === "direct")
    .sort((a, b) => b.recency - a.recency || a.label.localeCompare(b.label))
    .slice(0, limit)
    .map((item) => ({ ...item, score: 0, positions: [] }));
}
