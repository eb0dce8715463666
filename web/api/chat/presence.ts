import { z } from "zod";
import type { UrlPart } from "../buildUrl";
import { requestJson } from "../request";

/** One answered id; the presence value is interpreted by the messaging side. */
export interface PresenceAnswer {
  userId: string;
  presence: unknown;
}

// Entries without a usable user id are dropped rather than failing the whole answer.
const entrySchema = z.looseObject({ userId: z.union([z.string(), z.number()]).transform(String), presence: z.unknown() });
const answerSchema = z.object({
  users: z
    .array(z.unknown())
    .nullish()
    .transform((users) => (users ?? []).flatMap((user) => {
      const parsed = entrySchema.safeParse(user);
      return parsed.success ? [{ userId: parsed.data.userId, presence: parsed.data.presence }] : [];
    })),
});

export interface PresenceEndpoints {
  queryPresence(args: { token: string; userIds: string[] }): Promise<PresenceAnswer[]>;
}

export function createPresenceEndpoints(buildChatUrl: (...parts: UrlPart[]) => string): PresenceEndpoints {
  return {
    async queryPresence({ token, userIds }) {
      const answer = await requestJson(buildChatUrl("presence", "query"), {
        method: "POST",
        token,
        body: { userIds },
        fallbackError: "Failed to load presence",
      });
      return answerSchema.parse(answer).users;
    },
  };
}
