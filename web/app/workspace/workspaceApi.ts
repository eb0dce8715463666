import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { requestJson } from "../../api/request";

export const currentUserSchema = z.looseObject({
  id: z.union([z.string(), z.number()]).transform(String).optional(),
  first_name: z.string().nullable().optional(),
  last_name: z.string().nullable().optional(),
  email: z.string().nullable().optional(),
});

export type CurrentUser = z.infer<typeof currentUserSchema>;

export async function fetchCurrentUser(token: string, signal?: AbortSignal): Promise<CurrentUser> {
  const answer = await requestJson(buildApiUrl("auth/me"), {
    token,
    fallbackError: "Failed to load user profile",
    ...(signal ? { signal } : {}),
  });
  return z.object({ user: currentUserSchema }).parse(answer).user;
}

export function displayName(user: CurrentUser): string {
  const name = [user.first_name, user.last_name].filter(Boolean).join(" ").trim();
  return name || user.email || "";
}
