// What the mention and slash lists offer, and how a typed query narrows them.
import type { ChatMember } from "../authors";

export interface MentionCandidate {
  id: string;
  label: string;
  secondary: string;
  kind: "broadcast" | "member";
}

export const BROADCAST_CANDIDATES: readonly MentionCandidate[] = [
  { id: "broadcast:channel", label: "channel", secondary: "Notify everyone in this channel", kind: "broadcast" },
  { id: "broadcast:here", label: "here", secondary: "Notify currently active teammates", kind: "broadcast" },
];

function memberLabel(member: ChatMember): string {
  const name = `${member.first_name ?? ""} ${member.last_name ?? ""}`.trim();
  if (name) return name;
  const email = member.email ?? "";
  const local = email.split("@")[0] ?? "";
  return local || email;
}

/** The two broadcasts, then every workspace member. */
export function mentionCandidates(members: readonly ChatMember[]): MentionCandidate[] {
  return [
    ...BROADCAST_CANDIDATES,
    ...members.map((member): MentionCandidate => ({ id: member.id, label: memberLabel(member), secondary: member.email ?? "", kind: "member" })),
  ];
}

/** Candidates whose label or secondary line holds the query, case-insensitively; no limit. */
export function filterMentions(candidates: readonly MentionCandidate[], query: string): MentionCandidate[] {
  const needle = query.toLowerCase();
  return candidates.filter((c) => c.label.toLowerCase().includes(needle) || c.secondary.toLowerCase().includes(needle));
}

/** The first letters of the label's first two words, upper-case. */
export function mentionInitials(label: string): string {
  return label
    .split(/\s+/)
    .filter(Boolean)
    .slice(0, 2)
    .map((word) => word.charAt(0))
    .join("")
    .toUpperCase();
}

export interface SlashCommand {
  id: string;
  title: string;
  description: string;
  icon?: string;
  action(): void;
}

export const SLASH_LIMIT = 10;

export function filterCommands(commands: readonly SlashCommand[], query: string): SlashCommand[] {
  const needle = query.toLowerCase();
  return commands
    .filter((c) => c.title.toLowerCase().includes(needle) || c.description.toLowerCase().includes(needle))
    .slice(0, SLASH_LIMIT);
}

/** ArrowUp/ArrowDown over a list, wrapping at both ends. */
export function moveHighlight(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return (index + step + count) % count;
}
