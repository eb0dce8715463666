/// <reference types="vite/client" />

interface ImportMetaEnv {
  readonly VITE_BASE_API_URL?: string;
  readonly VITE_BASE_WS_URL?: string;
  readonly VITE_CHAT_API_URL?: string;
  readonly VITE_CHAT_WS_URL?: string;
  readonly VITE_CDN_BASE_URL?: string;
  readonly VITE_WEB_APP_URL?: string;
}

interface ImportMeta {
  readonly env: ImportMetaEnv;
}
