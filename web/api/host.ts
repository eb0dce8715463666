/**
 * True exactly when the desktop host has injected its bridge object. Checked
 * at every use: the same bundle also runs in an ordinary browser.
 */
export function isDesktopHost(): boolean {
  if (typeof window === "undefined") return false;
  return (window as { __CORVANE_HOST__?: unknown }).__CORVANE_HOST__ !== undefined;
}
