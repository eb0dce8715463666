import { isTokenUsable, tokenOrgId } from "./tokens";

export const TOKEN_KEY = "token";
export const USER_ID_KEY = "userId";
export const ORG_ID_KEY = "orgId";
export const ORG_SWITCHING_KEY = "orgSwitching";
export const THEME_KEY = "theme";
export const CHECKOUT_SESSION_KEY = "checkoutSessionId";
export const CHECKOUT_PLAN_KEY = "checkoutPlanId";

/** Removes the session and nothing else: the theme and app install states survive. */
export function clearStoredSession(): void {
  for (const key of [TOKEN_KEY, USER_ID_KEY, ORG_ID_KEY, ORG_SWITCHING_KEY]) localStorage.removeItem(key);
  for (const key of [CHECKOUT_SESSION_KEY, CHECKOUT_PLAN_KEY]) sessionStorage.removeItem(key);
}

/** The stored token when usable; an unusable one takes the whole stored session with it. */
export function getStoredToken(): string | null {
  const token = localStorage.getItem(TOKEN_KEY);
  if (token === null) return null;
  if (isTokenUsable(token)) return token;
  clearStoredSession();
  return null;
}

export function hasSession(): boolean {
  return getStoredToken() !== null;
}

export function needsWorkspaceSelection(): boolean {
  const token = getStoredToken();
  return token !== null && tokenOrgId(token) === null;
}

export function storeSessionToken(token: string, orgId: string | null | undefined): void {
  localStorage.setItem(TOKEN_KEY, token);
  if (orgId) localStorage.setItem(ORG_ID_KEY, orgId);
  else localStorage.removeItem(ORG_ID_KEY);
}
