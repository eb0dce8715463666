export interface NavigateOptions {
  replace?: boolean;
}

export type Navigate = (to: string, options?: NavigateOptions) => void;

// Until the router registers itself, fall back to full page loads so a session
// operation never strands the user on a screen that no longer applies.
let navigator: Navigate = (to, options) => {
  if (options?.replace) window.location.replace(to);
  else window.location.assign(to);
};

export interface Address {
  pathname: string;
  search: string;
}

let addressSource: (() => Address) | null = null;

/**
 * Registers the router's navigation and, optionally, where it is or is
 * heading: an address change that waits for a route's loader is not yet in
 * `window.location` nor in the rendered search params, and an edit built on
 * either would undo it.
 */
export function setSessionNavigator(navigate: Navigate, currentAddress?: () => Address): void {
  navigator = navigate;
  addressSource = currentAddress ?? null;
}

/** The address the router is at or heading to; null when no router has said. */
export function routerAddress(): Address | null {
  return addressSource ? addressSource() : null;
}

/** Like `routerAddress`, falling back to the window's own address. */
export function currentAddress(): Address {
  return routerAddress() ?? { pathname: window.location.pathname, search: window.location.search };
}

export function navigateTo(to: string, options?: NavigateOptions): void {
  navigator(to, options);
}

/** A path with the given query keys, leaving out empty values. */
export function pathWithParams(path: string, params: Record<string, string | null | undefined>): string {
  const search = new URLSearchParams();
  for (const [key, value] of Object.entries(params)) if (value) search.set(key, value);
  const text = search.toString();
  return text ? `${path}?${text}` : path;
}

export function currentSearchParam(key: string): string | null {
  if (typeof window === "undefined") return null;
  const value = new URLSearchParams(window.location.search).get(key);
  return value ? value : null;
}
