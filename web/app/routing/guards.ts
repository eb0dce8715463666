import type { AccessCheckOptions, AccessResult } from "../../api/session/accessCheck";
import { pathWithParams } from "../../api/session/navigation";

export type GuardedRoute =
  | "/"
  | "/signup"
  | "/login"
  | "/forgot-password"
  | "/select-workspace"
  | "/onboarding/no-org"
  | "/select-plan"
  | "/payment-verification";

export interface InviteCheck {
  valid: boolean;
  userExists: boolean;
  replacedByNewerInvitation: boolean;
  reason: string | null;
  email: string | null;
}

export interface GuardContext {
  hasSession(): boolean;
  needsWorkspaceSelection(): boolean;
  checkAccess(options: AccessCheckOptions): Promise<AccessResult>;
  /** The public invitation validation; null when the request failed. */
  validateInvite(token: string): Promise<InviteCheck | null>;
  clearStoredSession(): void;
}

/** Where an invitation link opened without a session should lead. */
function inviteDestination(token: string, flow: string | null, check: InviteCheck | null): string {
  const knownAccount =
    check !== null && ((check.userExists && check.valid) || check.replacedByNewerInvitation || check.reason === "already_used");
  if (knownAccount) return pathWithParams("/login", { inviteToken: token, email: check.email });
  return pathWithParams("/signup", { inviteToken: token, flow });
}

/**
 * Runs the guard of a route. Answers the address to redirect to, or null
 * when the route's screen may be shown. Reads the session on every call.
 */
export async function guardRoute(route: GuardedRoute, params: URLSearchParams, ctx: GuardContext): Promise<string | null> {
  const param = (key: string): string | null => params.get(key) || null;
  const inviteToken = param("inviteToken");
  const signedIn = ctx.hasSession();
  const needsSelection = signedIn && ctx.needsWorkspaceSelection();

  switch (route) {
    case "/": {
      if (!signedIn) {
        if (!inviteToken) return "/login";
        return inviteDestination(inviteToken, param("flow"), await ctx.validateInvite(inviteToken));
      }
      if (!inviteToken && needsSelection) return "/select-workspace";
      const access = await ctx.checkAccess({ forceRefresh: false });
      if (access.sessionInvalid) {
        ctx.clearStoredSession();
        return pathWithParams("/login", { inviteToken });
      }
      if (access.requiresPlanSelection) return "/select-plan";
      return null;
    }
    case "/signup":
      if (!signedIn) return null;
      return needsSelection ? "/select-workspace" : pathWithParams("/", { inviteToken, flow: param("flow") });
    case "/login":
      if (!signedIn) return null;
      return needsSelection ? "/select-workspace" : pathWithParams("/", { inviteToken });
    case "/forgot-password":
      if (!signedIn) return null;
      return needsSelection ? "/select-workspace" : "/";
    case "/select-workspace":
    case "/onboarding/no-org":
      if (!signedIn) return "/login";
      return needsSelection ? null : "/";
    case "/select-plan": {
      if (!signedIn) return "/login";
      if (needsSelection) return "/select-workspace";
      const access = await ctx.checkAccess({ forceRefresh: true });
      if (access.sessionInvalid) {
        ctx.clearStoredSession();
        return "/login";
      }
      if (!access.unavailable && !access.allowed && !access.requiresPlanSelection) return "/";
      return null;
    }
    case "/payment-verification":
      if (!signedIn) return "/login";
      return needsSelection ? "/select-workspace" : null;
  }
}
