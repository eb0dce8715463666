import { createStore } from "zustand/vanilla";

// The in-memory side of the session, shared by the session operations and
// the workspace frame. Local storage stays the source across restarts.
export interface SessionState {
  /** The token the workspace works with; null once forgotten. */
  token: string | null;
  /** True while a session transition runs; loaders stay idle meanwhile. */
  transitioning: boolean;
  /** Set by a successful workspace switch so loads begun before it are dropped at once. */
  switchMarker: string | null;
  /** The organization the open workspace is showing, if any. */
  activeOrgId: string | null;
}

export const sessionStore = createStore<SessionState>(() => ({
  token: null,
  transitioning: false,
  switchMarker: null,
  activeOrgId: null,
}));

export function isSessionTransitioning(): boolean {
  return sessionStore.getState().transitioning;
}

export function forgetSessionToken(): void {
  sessionStore.setState({ token: null });
}
