import { resolveServiceAddresses } from "./serviceAddresses";

// Service addresses are fixed when the interface is built (Vite inlines
// import.meta.env), so one bundle always talks to one deployment, unless the
// build is told to follow the page's origin (see resolveServiceAddresses).

function setting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim();
  return trimmed ? trimmed : fallback;
}

const env = import.meta.env;

const addresses = resolveServiceAddresses(
  {
    baseApiUrl: setting(env.VITE_BASE_API_URL, "http://127.0.0.1:8787/main"),
    baseWsUrl: setting(env.VITE_BASE_WS_URL, "ws://127.0.0.1:8787/main/ws"),
    chatApiUrl: setting(env.VITE_CHAT_API_URL, "http://127.0.0.1:8787/chat"),
    chatWsUrl: setting(env.VITE_CHAT_WS_URL, "ws://127.0.0.1:8787/chat/ws"),
    cdnBaseUrl: setting(env.VITE_CDN_BASE_URL, "http://127.0.0.1:8787/cdn"),
  },
  env.VITE_SERVICE_SAME_ORIGIN?.trim() === "1",
  typeof window === "undefined" ? null : window.location,
);

export const baseApiUrl = addresses.baseApiUrl;
/** Defined for completeness of the deployment settings; nothing connects to it. */
export const baseWsUrl = addresses.baseWsUrl;
export const chatApiUrl = addresses.chatApiUrl;
export const chatWsUrl = addresses.chatWsUrl;
export const cdnBaseUrl = addresses.cdnBaseUrl;
/** The web application's own address; the desktop host opens its sign-up page in the browser. */
export const webAppUrl = setting(env.VITE_WEB_APP_URL, "http://127.0.0.1:8787");

export function logServiceAddresses(): void {
  console.info("[Config] Service addresses", { baseApiUrl, baseWsUrl, chatApiUrl, chatWsUrl, cdnBaseUrl });
}
