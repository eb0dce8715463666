import { z } from "zod";
import { decodeBlocks, isRecord } from "../wireValues";

/** Ids arrive as text or as numbers; the interface holds them as text. */
const Id = z.union([z.string(), z.number()]).transform(String);
const OptionalText = z.string().nullish().transform((value) => value ?? null);
const OptionalNumber = z.number().nullish().transform((value) => value ?? null);
const Record = z.looseObject({});
const RecordWithId = z.looseObject({ id: z.union([z.string(), z.number()]) });
const IdList = z.array(Id).nullish().transform((value) => value ?? []);

const UnreadEntry = z.object({
  channelId: Id,
  unreadCount: z.number(),
  lastMessageSeq: OptionalNumber,
});

export const CALL_EVENT_TYPES = [
  "call-started",
  "call-updated",
  "call-joined",
  "call-left",
  "call-declined",
  "call-missed",
  "call-ended",
] as const;
export type CallEventType = (typeof CALL_EVENT_TYPES)[number];

const ServerMessage = z.discriminatedUnion("type", [
  z.object({ type: z.literal(["authenticated", "joined", "presence-batch"]) }),
  z.object({ type: z.literal("error"), error: z.unknown() }),
  UnreadEntry.extend({ type: z.literal("unread-count-update") }),
  z.object({ type: z.literal("unread-count-batch"), updates: z.array(UnreadEntry) }),
  z.object({
    type: z.literal("mark-read-ack"),
    channelId: Id,
    unreadCount: z.number(),
    lastReadSeq: OptionalNumber,
  }),
  z.object({ type: z.literal("channel-deleted"), channelId: Id }),
  z.object({ type: z.literal("channel-membership-added"), channelId: Id, orgId: OptionalText }),
  z.object({
    type: z.literal("workspace-access-revoked"),
    orgId: OptionalText,
    replacementToken: OptionalText,
    replacementOrgId: OptionalText,
  }),
  z.object({ type: z.literal("workspace-membership-changed"), orgId: Id, role: z.unknown() }),
  z.object({
    type: z.literal("notification"),
    title: z.string(),
    body: z.string().nullish().transform((value) => value ?? ""),
    channelId: Id.nullish().transform((value) => value ?? null),
  }),
  z.object({ type: z.literal("message"), channelId: Id, message: RecordWithId }),
  z.object({ type: z.literal("message-edited"), channelId: Id, message: RecordWithId }),
  // The update's shape varies between service versions; it is resolved by the dispatcher.
  z.looseObject({ type: z.literal("message_updated") }),
  z.object({ type: z.literal("message-deleted"), channelId: Id, messageId: Id }),
  z.object({ type: z.literal("thread-added"), channelId: Id, thread: Record }),
  z.object({ type: z.literal("thread-edited"), channelId: Id, thread: Record }),
  z.object({
    type: z.literal("thread-deleted"),
    channelId: Id,
    threadId: Id,
    parentMessageId: Id.nullish().transform((value) => value ?? null),
  }),
  z.object({
    type: z.literal("reaction-toggled"),
    channelId: Id,
    messageId: Id,
    reactions: z.array(z.unknown()),
  }),
  z.object({ type: z.literal("message-pinned"), channelId: Id, pin: Record }),
  z.object({ type: z.literal("message-unpinned"), channelId: Id, messageId: Id }),
  z.object({
    type: z.literal("attachment-transcode-updated"),
    channelId: Id,
    attachment: Record,
    messageIds: IdList,
    threadReplyIds: IdList,
    parentMessageIds: IdList,
  }),
  z.object({ type: z.literal(CALL_EVENT_TYPES), channelId: Id, call: Record }),
  z.object({
    type: z.literal("call-ringing-stopped"),
    channelId: Id,
    callId: Id,
    reason: OptionalText,
  }),
]);

export type ServerMessage = z.output<typeof ServerMessage>;
export type ServerMessageType = ServerMessage["type"];

/** A task event goes to the task store whole; the store owns its fields. */
export type TaskServerEvent = { type: `task-${string}`; [key: string]: unknown };

export type ParsedFrame =
  | { kind: "known"; message: ServerMessage }
  | { kind: "task"; event: TaskServerEvent }
  | { kind: "ignored" };

const KNOWN_TYPES: ReadonlySet<string> = new Set(
  ServerMessage.options.flatMap((option) => [...option.shape.type.values]),
);

function isTaskEvent(value: { [key: string]: unknown }): value is TaskServerEvent {
  return typeof value.type === "string" && value.type.startsWith("task-");
}

/**
 * Classifies a decoded frame. Types the client does not know are ignored so that the
 * service can add events without breaking older clients; a known type with missing or
 * mistyped fields throws, so the caller reports it instead of acting on half a message.
 */
export function parseServerFrame(value: unknown): ParsedFrame {
  if (!isRecord(value)) return { kind: "ignored" };
  if (isTaskEvent(value)) return { kind: "task", event: value };
  if (typeof value.type !== "string" || !KNOWN_TYPES.has(value.type)) return { kind: "ignored" };
  return { kind: "known", message: ServerMessage.parse(value) };
}

const UpdateId = z.union([z.string(), z.number()]);

export interface MessageBlocksUpdate {
  messageId: string;
  /** Present only when the event carried readable blocks; a text form is already decoded. */
  blocks?: unknown;
  /** Present only when the event carried poll data. */
  pollData?: unknown;
}

/**
 * Resolves the two shapes of "message_updated": a `payload` record wins when it names
 * the message; otherwise the top-level fields are used. Returns null when neither names it.
 */
export function resolveMessageUpdate(event: { [key: string]: unknown }): MessageBlocksUpdate | null {
  const payload = event.payload;
  const source = isRecord(payload) && UpdateId.safeParse(payload.messageId).success ? payload : event;
  const id = UpdateId.safeParse(source.messageId);
  if (!id.success) return null;
  const update: MessageBlocksUpdate = { messageId: String(id.data) };
  const blocks = decodeBlocks(source.blocks);
  if (blocks.present) update.blocks = blocks.blocks;
  if (source.pollData !== undefined) update.pollData = source.pollData;
  return update;
}

// A presence that is not text still says something about the user: it reads as
// "unknown" so a stale "online" does not stay on screen.
const PresenceEntrySchema = z.looseObject({
  userId: Id,
  presence: z.string().catch("unknown"),
});
export type ParsedPresenceEntry = z.output<typeof PresenceEntrySchema>;

/**
 * Reads the `users` of a "presence-batch". Returns null when it is not a list; entries
 * without a user id are dropped and counted.
 */
export function parsePresenceBatch(
  value: unknown,
): { users: ParsedPresenceEntry[]; dropped: number } | null {
  if (!isRecord(value) || !Array.isArray(value.users)) return null;
  const users: ParsedPresenceEntry[] = [];
  for (const entry of value.users) {
    const parsed = PresenceEntrySchema.safeParse(entry);
    if (parsed.success) users.push(parsed.data);
  }
  return { users, dropped: value.users.length - users.length };
}
