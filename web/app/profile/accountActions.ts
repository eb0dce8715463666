/**
 * The frame's account actions: the profile update saves the names and puts
 * the answer in place of the frame's current user, so the rail's initials and
 * tooltip follow at once; a 401 from either ends the session.
 */
import { failureMessage, isUnauthorized } from "../../api/request";
import type { CurrentUser } from "../../api/workspaceApi";

export interface AccountDeps {
  token(): string | null;
  putProfile(token: string, firstName: string, lastName: string): Promise<CurrentUser>;
  postPasswordChange(token: string, currentPassword: string, newPassword: string): Promise<void>;
  setCurrentUser(user: CurrentUser): void;
  onSessionInvalid(): void;
}

/** The session ended on a 401: the frame leaves for sign-in, so no dialog shows this. */
export class SessionExpiredError extends Error {
  override readonly name = "SessionExpiredError";
  constructor() {
    super("Session expired");
  }
}

export function createAccountActions(deps: AccountDeps) {
  return {
    async handleUpdateProfile(firstName: string, lastName: string): Promise<void> {
      const token = deps.token();
      if (!token) throw new Error("Not authenticated");
      let user: CurrentUser;
      try {
        user = await deps.putProfile(token, firstName, lastName);
      } catch (error) {
        if (isUnauthorized(error)) {
          deps.onSessionInvalid();
          throw new SessionExpiredError();
        }
        throw new Error(failureMessage(error, "Failed to update profile"));
      }
      deps.setCurrentUser(user);
    },

    async handleChangePassword(currentPassword: string, newPassword: string): Promise<void> {
      const token = deps.token();
      if (!token) throw new Error("Not authenticated");
      try {
        await deps.postPasswordChange(token, currentPassword, newPassword);
      } catch (error) {
        if (isUnauthorized(error)) {
          deps.onSessionInvalid();
          throw new SessionExpiredError();
        }
        throw new Error(failureMessage(error, "Failed to change password"));
      }
    },
  };
}

export type AccountActions = ReturnType<typeof createAccountActions>;
