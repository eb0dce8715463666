import type { ProviderInfo } from "./providers";

// What the consent round trip brings back on the interface's address, and
// which parameters leave the address once the install is finished.

export type ReturnCheck =
  | { kind: "none" }
  /** Trello's consent page refused: show the text, forget the stored state. */
  | { kind: "error"; message: string }
  | { kind: "finish"; body: Record<string, string> };

const REMOVED: Record<string, string[]> = {
  github: ["installation_id", "setup_action", "state"],
  google_drive: ["code", "scope", "state", "authuser", "prompt"],
  google_calendar: ["code", "scope", "state", "authuser", "prompt"],
  vercel: ["code", "scope", "state"],
  railway: ["code", "scope", "state"],
  trello: ["trelloState"],
};

function fragmentParams(hash: string): URLSearchParams {
  return new URLSearchParams(hash.startsWith("#") ? hash.slice(1) : hash);
}

export function readReturn(provider: ProviderInfo, search: string, hash: string, storedState: string | null): ReturnCheck {
  const query = new URLSearchParams(search);
  switch (provider.key) {
    case "github": {
      const installationId = query.get("installation_id");
      const setupAction = query.get("setup_action");
      // The service binds the state to the member who started the install, so
      // the address's own state is enough here.
      const state = query.get("state") ?? storedState;
      if (!installationId || !state) return { kind: "none" };
      if (setupAction !== null && setupAction !== "install" && setupAction !== "update") return { kind: "none" };
      return { kind: "finish", body: { state, installationId } };
    }
    case "trello": {
      const trelloState = query.get("trelloState");
      const fragment = fragmentParams(hash);
      const error = fragment.get("error");
      if (error !== null && trelloState !== null) return { kind: "error", message: error };
      const token = fragment.get("token");
      if (!token || !trelloState || storedState === null || trelloState !== storedState) return { kind: "none" };
      return { kind: "finish", body: { state: trelloState, token } };
    }
    default: {
      const code = query.get("code");
      const state = query.get("state");
      if (!code || !state || storedState === null || state !== storedState) return { kind: "none" };
      return { kind: "finish", body: { state, code } };
    }
  }
}

/** The address without the provider's return parameters (Trello: and without the fragment). */
export function cleanedAddress(provider: ProviderInfo, href: string): string {
  const url = new URL(href);
  for (const name of REMOVED[provider.key] ?? []) url.searchParams.delete(name);
  if (provider.key === "trello") url.hash = "";
  const search = url.searchParams.toString();
  return `${url.pathname}${search ? `?${search}` : ""}${url.hash}`;
}
