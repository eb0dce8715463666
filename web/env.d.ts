/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BASE_API_URL?: string;
  readonly VITE_BASE_WS_URL?: string;
  readonly VITE_CHAT_API_URL?: string;
  readonly VITE_CHAT_WS_URL?: string;
  readonly VITE_CDN_BASE_URL?: string;
  readonly VITE_WEB_APP_URL?: string;
  /** "1": served by the service itself, so the service addresses follow the page's origin. */
  readonly VITE_SERVICE_SAME_ORIGIN?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
