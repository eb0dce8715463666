import { defineConfig, type Plugin } from "vitest/config";
import type { Rollup } from "vite";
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

// The meeting kit's components load from our own "rtk-…" chunks (nothing from a
// CDN), and no script loaded at start may carry any of the kit.
function meetingKitChunks(): Plugin {
  return {
    name: "corvane-meeting-kit-chunks",
    apply: "build",
    generateBundle(_options, bundle) {
      const chunks = Object.values(bundle).filter((file): file is Rollup.OutputChunk => file.type === "chunk");
      if (!chunks.some((chunk) => /(^|\/)rtk-[^/]*\.js$/.test(chunk.fileName))) {
        this.error("the meeting kit's component chunks (assets/rtk-…) are missing from the build");
      }
      const byName = new Map(chunks.map((chunk) => [chunk.fileName, chunk]));
      const queue = chunks.filter((chunk) => chunk.isEntry).map((chunk) => chunk.fileName);
      const seen = new Set<string>();
      while (queue.length > 0) {
        const name = queue.pop() as string;
        if (seen.has(name)) continue;
        seen.add(name);
        const chunk = byName.get(name);
        if (!chunk) continue;
        if (Object.keys(chunk.modules).some((id) => id.includes("@cloudflare/realtimekit"))) {
          this.error(`the start-up script ${name} carries the meeting kit; it must load on first use`);
        }
        queue.push(...chunk.imports);
      }
    },
  };
}

export default defineConfig({
  plugins: [react(), tailwindcss(), orgSwitchSplash(), meetingKitChunks()],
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
