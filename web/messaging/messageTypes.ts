import type { UploadedAttachment } from "../api/uploads/uploadRequest";

/** Client form of a channel message; client-only fields start with an underscore. */
export interface Message {
  id: string;
  text: string;
  userId: string;
  timestamp: number;
  messageSeq?: number;
  edited: boolean;
  deleted: boolean;
  attachments: Attachment[];
  blocks?: unknown;
  isBot: boolean;
  botName: string | null;
  botAvatarUrl: string | null;
  pollData?: PollData;
  reactions: Reaction[];
  threadCount: number;
  threadParticipantIds: string[];
  _optimistic?: boolean;
  _failed?: boolean;
  _error?: string;
  _attachmentIds?: string[];
}

/** A file a message carries: the record its upload answered with. */
export type Attachment = UploadedAttachment;

export interface Reaction {
  emoji: string;
  count: number;
  userIds: string[];
  hasCurrentUser: boolean;
}

/** Poll state is kept as the service sends it; only `options` is known to the client. */
export interface PollData {
  options?: unknown[];
  [key: string]: unknown;
}

type MessageCore = Pick<Message, "id" | "text" | "userId" | "timestamp">;

/** A plain user message with nothing attached, reacted to or threaded yet. */
export function plainMessage(core: MessageCore & Partial<Message>): Message {
  return {
    edited: false,
    deleted: false,
    attachments: [],
    isBot: false,
    botName: null,
    botAvatarUrl: null,
    reactions: [],
    threadCount: 0,
    threadParticipantIds: [],
    ...core,
  };
}

export const TEMP_ID_PREFIX = "temp-";

export function isTemporaryId(id: string): boolean {
  return id.startsWith(TEMP_ID_PREFIX);
}
