import type { Message } from "./messageTypes";

/** A workspace member as the frame's member list holds it. */
export interface ChatMember {
  id: string;
  first_name?: string | null;
  last_name?: string | null;
  email?: string | null;
  presence?: string;
}

/** The channel fields the view and composer read. */
export interface ChatChannel {
  id: string;
  name: string;
  description?: string | null;
  is_dm?: boolean;
  dm_other_user_name?: string | null;
  dm_other_user_email?: string | null;
}

export interface Author {
  name: string;
  initials: string;
  kind: "self" | "bot" | "member";
}

function memberFullName(member: ChatMember | undefined): string {
  return `${member?.first_name ?? ""} ${member?.last_name ?? ""}`.trim();
}

function wordInitials(name: string, fallback: string): string {
  const letters = name
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join("");
  return letters ? letters.toUpperCase() : fallback;
}

export function messageAuthor(
  message: Pick<Message, "userId" | "isBot" | "botName">,
  members: ReadonlyMap<string, ChatMember>,
  currentUserId: string | null,
): Author {
  if (message.isBot) {
    const name = message.botName?.trim() || "App";
    return { name, initials: wordInitials(name, "AP"), kind: "bot" };
  }
  const id = message.userId;
  if (!id) return { name: "Unknown User", initials: "UN", kind: "member" };
  const member = members.get(id);
  const first = member?.first_name?.trim() ?? "";
  const last = member?.last_name?.trim() ?? "";
  const initials = first && last ? `${first[0]}${last[0]}` : first ? first.slice(0, 2) : id.slice(0, 2);
  const name = id === currentUserId ? "You" : memberFullName(member) || member?.email?.trim() || id.slice(0, 8);
  return { name, initials: initials.toUpperCase(), kind: id === currentUserId ? "self" : "member" };
}

/**
 * One author record per distinct look (name, initials, kind): rows memoised on it are
 * not drawn again when the member list is replaced for something a row does not show,
 * such as a presence change.
 */
export class AuthorDirectory {
  private readonly shared = new Map<string, Author>();

  lookup(message: Pick<Message, "userId" | "isBot" | "botName">, members: ReadonlyMap<string, ChatMember>, currentUserId: string | null): Author {
    const author = messageAuthor(message, members, currentUserId);
    const key = `${author.kind}\u0000${author.name}\u0000${author.initials}`;
    const existing = this.shared.get(key);
    if (existing) return existing;
    this.shared.set(key, author);
    return author;
  }
}

/** A direct conversation is named after the other member: name, else email, else the channel name without "DM-". */
export function directMessageName(channel: Pick<ChatChannel, "name" | "dm_other_user_name" | "dm_other_user_email">): string {
  return channel.dm_other_user_name?.trim() || channel.dm_other_user_email?.trim() || channel.name.replace(/^DM-/, "");
}

/** "#general", or for a direct conversation the other member's name. */
export function conversationLabel(channel: ChatChannel): string {
  return channel.is_dm ? directMessageName(channel) : `#${channel.name}`;
}
