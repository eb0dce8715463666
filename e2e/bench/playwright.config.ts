import { defineConfig } from "@playwright/test";

// Benchmarks, not tests: run by scripts/bench.d/channel-render.sh against a
// service it starts; they print figures and set no pass mark.
const origin = process.env.CORVANE_BENCH_ORIGIN;
if (!origin) throw new Error("CORVANE_BENCH_ORIGIN is not set; run scripts/bench.d/channel-render.sh");

export default defineConfig({
  testDir: ".",
  testMatch: "*.bench.ts",
  workers: 1,
  retries: 0,
  timeout: 600_000,
  reporter: [["list"]],
  outputDir: "../../artifacts/bench",
  use: {
    baseURL: origin,
    browserName: "chromium",
    headless: true,
    viewport: { width: 1400, height: 900 },
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
      args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update"],
    },
  },
});
