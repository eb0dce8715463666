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

export function setSessionNavigator(navigate: Navigate): void {
  navigator = navigate;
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
