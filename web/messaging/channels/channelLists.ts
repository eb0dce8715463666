import type { Channel } from "../../api/chat/channels";
import { directMessageName } from "../authors";

/** A workspace member as the sidebar and the header read it. */
export interface ListedMember {
  id: string;
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
  presence?: string;
}

/** The assistant channel is never listed; it opens by its id only. */
export function isRegularChannel(channel: Channel): boolean {
  return !channel.is_dm && channel.name.toLowerCase() !== "assistant";
}

export interface ChannelLists {
  regular: Channel[];
  directMessages: Channel[];
  selected: Channel | null;
}

export function deriveChannelLists(channels: readonly Channel[], selectedId: string | null): ChannelLists {
  return {
    regular: channels.filter(isRegularChannel),
    directMessages: channels.filter((channel) => channel.is_dm === true),
    selected: (selectedId !== null && channels.find((channel) => channel.id === selectedId)) || null,
  };
}

export { directMessageName };

const lower = (text: string | null | undefined): string => (text ?? "").trim().toLowerCase();

/** The workspace member on the other side of a direct message, found by email. */
export function directMessagePartner<M extends ListedMember>(channel: Channel, members: readonly M[]): M | undefined {
  const email = lower(channel.dm_other_user_email);
  if (!email) return undefined;
  return members.find((member) => lower(member.email) === email);
}

/** What a direct message's avatar colour hangs on: the partner's id, else their email, else the channel. */
export function directMessageColourKey(channel: Channel, partner: Pick<ListedMember, "id"> | undefined): string {
  return partner?.id ?? (channel.dm_other_user_email?.trim() || channel.id);
}

/** First and last name joined and trimmed. */
export function fullName(member: Pick<ListedMember, "first_name" | "last_name">): string {
  return `${member.first_name ?? ""} ${member.last_name ?? ""}`.trim();
}

/** Full name, else the part of the email before "@", else the email. */
export function memberName(member: ListedMember): string {
  const name = fullName(member);
  if (name) return name;
  const email = member.email?.trim() ?? "";
  const local = email.split("@")[0];
  return local || email;
}

/** The first letters of the first two words; a one-word name gives its first two characters. */
export function nameInitials(name: string): string {
  const words = name.trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "";
  if (words.length === 1) return (words[0] as string).slice(0, 2).toUpperCase();
  return words
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join("")
    .toUpperCase();
}

/**
 * Members with whom no direct message exists yet, the signed-in user left out. A
 * direct message names its partner by email, or (older records) by the channel
 * name without "DM-".
 */
export function membersWithoutDirectMessage<M extends ListedMember>(
  members: readonly M[],
  directMessages: readonly Channel[],
  currentUserId: string | null,
): M[] {
  const taken = new Set<string>();
  for (const channel of directMessages) {
    const email = lower(channel.dm_other_user_email);
    if (email) taken.add(email);
    const fromName = lower(channel.name.replace(/^DM-/, ""));
    if (fromName) taken.add(fromName);
  }
  return members.filter((member) => member.id !== currentUserId && !taken.has(lower(member.email)));
}

export const HEADER_AVATAR_LIMIT = 5;

export function memberCountText(count: number, more = false): string {
  return `${count} ${more ? "more " : ""}${count === 1 ? "member" : "members"}`;
}

export interface HeaderAvatars<M> {
  shown: M[];
  /** How many are left out ("+N"); 0 shows nothing. */
  rest: number;
  title: string;
  restTitle: string;
}

export function headerAvatars<M>(members: readonly M[]): HeaderAvatars<M> {
  const rest = Math.max(0, members.length - HEADER_AVATAR_LIMIT);
  return {
    shown: members.slice(0, HEADER_AVATAR_LIMIT),
    rest,
    title: memberCountText(members.length),
    restTitle: memberCountText(rest, true),
  };
}

/** What a save of the name field does: nothing to send for blank or unchanged text. */
export function renameDecision(current: string, draft: string): { kind: "leave" } | { kind: "save"; name: string } {
  const name = draft.trim();
  if (!name || name === current) return { kind: "leave" };
  return { kind: "save", name };
}

/** What a save of the description field does: blank text removes the description. */
export function describeDecision(
  current: string | null | undefined,
  draft: string,
): { kind: "leave" } | { kind: "save"; description: string | null } {
  const description = draft.trim() || null;
  if (description === ((current ?? "").trim() || null)) return { kind: "leave" };
  return { kind: "save", description };
}

/** A channel the service left without an organization belongs to the open one. */
export function withOrg(channel: Channel, orgId: string): Channel {
  return channel.org_id ? channel : { ...channel, org_id: orgId };
}

/** A direct message the list does not hold yet, as it joins the list. */
export function newDirectMessageRecord(channel: Channel, orgId: string, now: Date = new Date()): Channel {
  return {
    ...withOrg(channel, orgId),
    description: null,
    is_public: false,
    created_at: now.toISOString(),
    last_read_at: null,
    unread_count: 0,
  };
}

/** Search on first name, last name and email, ignoring letter case. */
export function matchesMemberSearch(member: ListedMember, query: string): boolean {
  const needle = query.trim().toLowerCase();
  if (!needle) return true;
  return [member.first_name, member.last_name, member.email].some((field) => (field ?? "").toLowerCase().includes(needle));
}

/** Organization members who are not in the channel yet, filtered by the search. */
export function inviteCandidates<M extends ListedMember>(orgMembers: readonly M[], channelMembers: readonly { id: string }[], query: string): M[] {
  const inside = new Set(channelMembers.map((member) => member.id));
  return orgMembers.filter((member) => !inside.has(member.id) && matchesMemberSearch(member, query));
}

export function inviteEmptyText(orgMemberCount: number): string {
  return orgMemberCount === 0 ? "No org members found" : "All org members are already in this channel";
}

/** The panel's initials: first letters of first and last name, else the email's first letter. */
export function panelInitials(member: ListedMember): string {
  const letters = `${(member.first_name ?? "").trim().charAt(0)}${(member.last_name ?? "").trim().charAt(0)}`;
  return (letters || (member.email ?? "").trim().charAt(0)).toUpperCase();
}
