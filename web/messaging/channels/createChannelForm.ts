import { z } from "zod";
import type { NewChannelFields } from "../../api/chat/channels";

export const CHANNEL_NAME_MAX = 50;
export const CHANNEL_DESCRIPTION_MAX = 200;

export const createChannelSchema = z.object({
  name: z.string().max(CHANNEL_NAME_MAX, `At most ${CHANNEL_NAME_MAX} characters`),
  description: z.string().max(CHANNEL_DESCRIPTION_MAX, `At most ${CHANNEL_DESCRIPTION_MAX} characters`),
  visibility: z.enum(["public", "private"]),
});

export type CreateChannelForm = z.infer<typeof createChannelSchema>;

/** The request for a filled form; none while the trimmed name is blank. */
export function newChannelRequest(form: CreateChannelForm, orgId: string): NewChannelFields | null {
  const name = form.name.trim();
  if (!name) return null;
  return { name, description: form.description.trim() || null, isPublic: form.visibility === "public", orgId };
}
