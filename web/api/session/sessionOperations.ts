import { isCorvaneApiError } from "../request";
import { logout, type SignedInSession } from "./authApi";
import { currentSearchParam, navigateTo, pathWithParams } from "./navigation";
import { runSessionHooks } from "./sessionHooks";
import { forgetSessionToken } from "./sessionState";
import { ORG_ID_KEY, TOKEN_KEY, USER_ID_KEY, clearStoredSession } from "./storage";

/** Stores a fresh sign-in and opens the workspace, or the chooser when none is bound yet. */
export function applySession(session: SignedInSession): void {
  localStorage.setItem(TOKEN_KEY, session.token);
  localStorage.setItem(USER_ID_KEY, session.userId);
  if (session.orgId) {
    localStorage.setItem(ORG_ID_KEY, session.orgId);
    navigateTo("/");
  } else {
    localStorage.removeItem(ORG_ID_KEY);
    navigateTo("/select-workspace", { replace: true });
  }
}

export function clearSessionAndDisconnect(): void {
  runSessionHooks("resetMessageStore", "disconnectRealtime");
}

/** The answer to any 401 from an authenticated request. */
export function onSessionInvalid(): void {
  runSessionHooks("resetMessageStore", "resetTaskStore", "disconnectRealtime", "closeInvitationDialogs");
  forgetSessionToken();
  clearStoredSession();
  navigateTo(pathWithParams("/login", { inviteToken: currentSearchParam("inviteToken") }), { replace: true });
}

export interface SignOutOptions {
  inviteToken?: string | null;
  redirectTo?: string | null;
}

/** Signs out locally whatever the service answers: a failed request never keeps the user signed in. */
export async function signOut({ inviteToken, redirectTo }: SignOutOptions = {}): Promise<void> {
  const token = localStorage.getItem(TOKEN_KEY);
  if (token) {
    try {
      await logout(token);
    } catch (error) {
      if (!isCorvaneApiError(error)) console.warn("[MainApp] Logout request failed, clearing local session anyway:", error);
    }
  }
  clearSessionAndDisconnect();
  runSessionHooks("resetTaskStore", "closeInvitationDialogs");
  forgetSessionToken();
  clearStoredSession();
  const invite = inviteToken?.trim() ? inviteToken : null;
  if (redirectTo === "accept_invite_signup" && invite) {
    navigateTo(pathWithParams("/signup", { inviteToken: invite, flow: "acceptInvite" }), { replace: true });
  } else {
    navigateTo(pathWithParams("/login", { inviteToken: invite }));
  }
}
