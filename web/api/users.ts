import { z } from "zod";
import { buildApiUrl } from "./buildUrl";
import { requestJson } from "./request";

const optionalText = z.string().nullish().catch(null).transform((value) => value ?? null);

const workspaceStatusSchema = z
  .looseObject({
    statusText: optionalText,
    statusEmoji: optionalText,
    pauseNotifications: z.boolean().nullish().catch(false).transform((value) => value ?? false),
  })
  .nullish()
  .catch(null)
  .transform((value) => value ?? null);

export const userProfileSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String),
  firstName: optionalText,
  lastName: optionalText,
  fullName: optionalText,
  email: optionalText,
  createdAt: z.union([z.string(), z.number()]).nullish().catch(null).transform((value) => value ?? null),
  timezone: optionalText,
  lastSeenAt: z.number().nullish().catch(null).transform((value) => value ?? null),
  workspaceStatus: workspaceStatusSchema,
});

export type UserProfile = z.output<typeof userProfileSchema>;
export type WorkspaceStatus = NonNullable<UserProfile["workspaceStatus"]>;

/** A member's profile from the main service, as the profile card and author names read it. */
export async function fetchUserProfile(token: string, userId: string, signal?: AbortSignal): Promise<UserProfile> {
  const answer = await requestJson(buildApiUrl("users", userId), {
    token,
    fallbackError: "Failed to fetch user info",
    ...(signal ? { signal } : {}),
  });
  return z.object({ user: userProfileSchema }).parse(answer).user;
}

/** The summary behind a message author's name; its failure text is the author lookup's own. */
export async function fetchUserSummary(token: string, userId: string): Promise<UserProfile> {
  const answer = await requestJson(buildApiUrl("users", userId), { token, fallbackError: "Failed to fetch user" });
  return z.object({ user: userProfileSchema }).parse(answer).user;
}
