import { activityTimeLabel } from "./activityTime";

export const ACTIVITY_KINDS = ["mention", "channel_mention", "here_mention", "reaction", "thread_reply", "keyword"] as const;
export type ActivityKind = (typeof ACTIVITY_KINDS)[number];

export interface ActivityEntry {
  id: string;
  kind: ActivityKind;
  sourceType: string;
  sourceId: string;
  channelId: string;
  channelName: string;
  isDm: boolean;
  messageId: string | null;
  threadId: string | null;
  actorUserId: string;
  actorEmail: string | null;
  actorName: string;
  previewText: string;
  emoji: string | null;
  occurredAt: number;
  unread: boolean;
  timeLabel: string;
}

export const UNAVAILABLE_PREVIEW = "Activity unavailable.";

type Fields = Record<string, unknown>;

/** The camelCase key wins when present and not null, else the snake_case one. */
function pick(raw: Fields, camel: string, snake: string): unknown {
  const value = raw[camel];
  return value !== undefined && value !== null ? value : raw[snake];
}

/** Like pick, but an empty (after trimming) text counts as absent on both sides. */
function pickText(raw: Fields, camel: string, snake: string): string | null {
  for (const key of [camel, snake]) {
    const value = raw[key];
    if (typeof value === "string" && value.trim() !== "") return value.trim();
  }
  return null;
}

function text(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : fallback;
}

function optionalText(value: unknown): string | null {
  return typeof value === "string" || typeof value === "number" ? String(value) : null;
}

function isKind(value: unknown): value is ActivityKind {
  return typeof value === "string" && (ACTIVITY_KINDS as readonly string[]).includes(value);
}

/** Name, else the part of the e-mail before "@", else "Someone". */
export function actorDisplayName(raw: Fields): string {
  const name = pickText(raw, "actorName", "actor_name");
  if (name) return name;
  const email = pick(raw, "actorEmail", "actor_email");
  if (typeof email === "string") {
    const local = email.split("@")[0]?.trim();
    if (local) return local;
  }
  return "Someone";
}

/** One wire entry as the feed keeps it; none when it lacks an id or a known kind. */
export function normaliseActivityEntry(value: unknown, now: Date = new Date()): ActivityEntry | null {
  if (typeof value !== "object" || value === null || Array.isArray(value)) return null;
  const raw = value as Fields;
  const id = optionalText(raw.id);
  if (!id || !isKind(raw.kind)) return null;
  const occurred = pick(raw, "occurredAt", "occurred_at");
  const occurredAt = typeof occurred === "number" && Number.isFinite(occurred) ? occurred : 0;
  const email = pick(raw, "actorEmail", "actor_email");
  return {
    id,
    kind: raw.kind,
    sourceType: text(pick(raw, "sourceType", "source_type"), "message"),
    sourceId: text(pick(raw, "sourceId", "source_id"), id),
    channelId: text(pick(raw, "channelId", "channel_id"), ""),
    channelName: text(pick(raw, "channelName", "channel_name"), ""),
    isDm: pick(raw, "isDm", "is_dm") === true,
    messageId: optionalText(pick(raw, "messageId", "message_id")),
    threadId: optionalText(pick(raw, "threadId", "thread_id")),
    actorUserId: text(pick(raw, "actorUserId", "actor_user_id"), "unknown"),
    actorEmail: typeof email === "string" ? email : null,
    actorName: actorDisplayName(raw),
    previewText: pickText(raw, "previewText", "preview_text") ?? UNAVAILABLE_PREVIEW,
    emoji: optionalText(raw.emoji),
    occurredAt,
    unread: raw.unread === true,
    timeLabel: activityTimeLabel(occurredAt, now),
  };
}
