import { defineConfig } from "@playwright/test";
import { fileURLToPath } from "node:url";
import path from "node:path";

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "..");
export const servicePort = Number(process.env.CORVANE_E2E_PORT ?? 18787);
export const serviceOrigin = `http://127.0.0.1:${servicePort}`;
const serviceBin = process.env.CORVANE_SERVICE_BIN ?? path.join(root, "build/test/service/corvane-service");
const dataDir = path.join(root, "var/e2e");
const webDir = path.join(root, "web/dist-e2e");

export default defineConfig({
  testDir: "tests",
  fullyParallel: false,
  workers: 1,
  retries: process.env.CI ? 1 : 0,
  timeout: 30_000,
  expect: { timeout: 10_000 },
  reporter: [["list"]],
  outputDir: path.join(root, "artifacts/e2e"),
  use: {
    baseURL: serviceOrigin,
    browserName: "chromium",
    launchOptions: {
      executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
      args: [
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
      ],
    },
    screenshot: "only-on-failure",
    trace: "retain-on-failure",
  },
  webServer: {
    command: `rm -rf "${dataDir}" && mkdir -p "${dataDir}" && exec "${serviceBin}" --listen 127.0.0.1:${servicePort} --data "${dataDir}" --web "${webDir}" --seed demo --fault-injection`,
    url: `${serviceOrigin}/main/health`,
    reuseExistingServer: false,
    timeout: 60_000,
    stdout: "ignore",
    stderr: "pipe",
  },
});
