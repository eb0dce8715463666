import { z } from "zod";

// Call records of the chat service, checked where they enter.

export type CallKind = "audio" | "video";

const Id = z.union([z.string(), z.number()]).transform(String);
const Time = z.number().nullish().transform((value) => value ?? null);

const participantSchema = z.looseObject({
  userId: Id,
  status: z.string(),
  joinedAt: Time,
  leftAt: Time,
  declinedAt: Time,
});

/** A call as the chat service sends it; checked where it enters. */
export const callSchema = z.looseObject({
  id: Id,
  channelId: Id,
  createdBy: Id,
  kind: z.enum(["audio", "video"]),
  status: z.string(),
  startedAt: z.number(),
  ringExpiresAt: z.number(),
  endedAt: Time,
  participants: z.array(participantSchema).catch([]),
});

export type CallParticipant = z.output<typeof participantSchema>;
export type CallRecord = z.output<typeof callSchema>;

/** Reads a wire call; null when it is not one. */
export function parseCall(value: unknown): CallRecord | null {
  const parsed = callSchema.safeParse(value);
  return parsed.success ? parsed.data : null;
}

