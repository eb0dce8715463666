import { defineConfig, type Plugin } from "vitest/config";
import react from "@vitejs/plugin-react";
import tailwindcss from "@tailwindcss/vite";
import { inlineSplashScript } from "./assets/splash.ts";

const SPLASH_MARKER = "<!-- org-switch-splash-script -->";

// Puts the workspace-switch splash script inline right after the splash
// element, so it runs before the interface bundle is even fetched.
function orgSwitchSplash(): Plugin {
  return {
    name: "corvane-org-switch-splash",
    transformIndexHtml(html) {
      if (!html.includes(SPLASH_MARKER)) throw new Error("index.html lost the splash script marker");
      return html.replace(SPLASH_MARKER, `<script>${inlineSplashScript()}</script>`);
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), orgSwitchSplash()],
  build: {
    outDir: "dist",
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
  server: { host: "127.0.0.1", port: 5173, strictPort: true },
  test: {
    environment: "node",
    // The first test of a file also pays for loading its module graph into jsdom,
    // which takes seconds on a busy two-core machine.
    testTimeout: 20_000,
    include: ["**/*.test.{ts,tsx}"],
    exclude: ["node_modules/**", "dist/**", "dist-e2e/**"],
  },
});
