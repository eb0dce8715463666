// Service addresses are fixed when the interface is built (Vite inlines
// import.meta.env), so one bundle always talks to one deployment.

function setting(value: string | undefined, fallback: string): string {
  const trimmed = value?.trim();
  return trimmed ? trimmed : fallback;
}

const env = import.meta.env;

export const baseApiUrl = setting(env.VITE_BASE_API_URL, "http://127.0.0.1:8787/main");
/** Defined for completeness of the deployment settings; nothing connects to it. */
export const baseWsUrl = setting(env.VITE_BASE_WS_URL, "ws://127.0.0.1:8787/main/ws");
export const chatApiUrl = setting(env.VITE_CHAT_API_URL, "http://127.0.0.1:8787/chat");
export const chatWsUrl = setting(env.VITE_CHAT_WS_URL, "ws://127.0.0.1:8787/chat/ws");
export const cdnBaseUrl = setting(env.VITE_CDN_BASE_URL, "http://127.0.0.1:8787/cdn");
/** The web application's own address; the desktop host opens its sign-up page in the browser. */
export const webAppUrl = setting(env.VITE_WEB_APP_URL, "http://127.0.0.1:8787");

export function logServiceAddresses(): void {
  console.info("[Config] Service addresses", { baseApiUrl, baseWsUrl, chatApiUrl, chatWsUrl, cdnBaseUrl });
}
