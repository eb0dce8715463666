/** The signed-in user's own account requests (main API). */
import { z } from "zod";
import { buildApiUrl } from "../../api/buildUrl";
import { requestEmpty, requestJson } from "../../api/request";
import { currentUserSchema, type CurrentUser } from "../../api/workspaceApi";

export async function putProfile(token: string, firstName: string, lastName: string): Promise<CurrentUser> {
  const answer = await requestJson(buildApiUrl("profile"), {
    method: "PUT",
    token,
    body: { firstName, lastName },
    fallbackError: "Failed to update profile",
  });
  return z.object({ user: currentUserSchema }).parse(answer).user;
}

export async function postPasswordChange(token: string, currentPassword: string, newPassword: string): Promise<void> {
  await requestEmpty(buildApiUrl("auth", "change-password"), {
    method: "POST",
    token,
    body: { currentPassword, newPassword },
    fallbackError: "Failed to change password",
  });
}
