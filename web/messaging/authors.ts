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

/** What the author lookup knows of a person (the user summary of the main service). */
export interface AuthorSummary {
  firstName?: string | null;
  lastName?: string | null;
  fullName?: string | null;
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

/** A bot speaks under its own name, else "App". */
export function botAuthor(botName: string | null | undefined): Author {
  const name = botName?.trim() || "App";
  return { name, initials: wordInitials(name, "AP"), kind: "bot" };
}

export function personInitials(userId: string, user: AuthorSummary | undefined): string {
  if (!userId) return "UN";
  const first = user?.firstName?.trim() ?? "";
  const last = user?.lastName?.trim() ?? "";
  const initials = first && last ? `${first[0]}${last[0]}` : first ? first.slice(0, 2) : userId.slice(0, 2);
  return initials.toUpperCase();
}

export function personName(userId: string, user: AuthorSummary | undefined, currentUserId: string | null): string {
  if (!userId) return "Unknown User";
  if (userId === currentUserId) return "You";
  return user?.fullName?.trim() || userId.slice(0, 8);
}

/** Name, initials and look of a message's author, from the user summary when it is known. */
export function messageAuthor(
  message: Pick<Message, "userId" | "isBot" | "botName">,
  user: AuthorSummary | undefined,
  currentUserId: string | null,
): Author {
  if (message.isBot) return botAuthor(message.botName);
  const id = message.userId;
  return {
    name: personName(id, user, currentUserId),
    initials: personInitials(id, user),
    kind: id && id === currentUserId ? "self" : "member",
  };
}

/** A direct conversation is named after the other member: name, else email, else the channel name without "DM-". */
export function directMessageName(channel: Pick<ChatChannel, "name" | "dm_other_user_name" | "dm_other_user_email">): string {
  return channel.dm_other_user_name?.trim() || channel.dm_other_user_email?.trim() || channel.name.replace(/^DM-/, "");
}

/** "#general", or for a direct conversation the other member's name. */
export function conversationLabel(channel: ChatChannel): string {
  return channel.is_dm ? directMessageName(channel) : `#${channel.name}`;
}
