import { spawn } from "node:child_process";
import { mkdirSync, openSync, readFileSync, rmSync, writeFileSync, existsSync } from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

// The suite runs one reference service for all tests. It is started here
// rather than by Playwright's webServer so that tests can stop and restart it
// (same data folder, so everything stored survives) to try reconnects and
// failed sends against the real thing.

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, "../..");
export const servicePort = Number(process.env.CORVANE_E2E_PORT ?? 18787);
export const serviceOrigin = `http://127.0.0.1:${servicePort}`;
const serviceBin = process.env.CORVANE_SERVICE_BIN ?? path.join(root, "build/test/service/corvane-service");
const varDir = path.join(root, "var");
// Each suite run (one per shard, see scripts/test-all.sh) has its own port, data and log.
const dataDir = path.join(varDir, `e2e-${servicePort}`);
// A helper checkout may point the suite at its own interface build.
const webDir = process.env.CORVANE_E2E_WEB ?? path.join(root, "web/dist-e2e");
const pidFile = path.join(varDir, `e2e-service-${servicePort}.pid`);
const logFile = path.join(root, `artifacts/e2e-service-${servicePort}.log`);

async function healthy(): Promise<boolean> {
  try {
    const answer = await fetch(`${serviceOrigin}/main/health`);
    return answer.ok;
  } catch {
    return false;
  }
}

async function waitFor(condition: () => Promise<boolean>, what: string, timeoutMs = 30_000): Promise<void> {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await condition()) return;
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
  throw new Error(`timed out waiting for ${what}`);
}

export async function startService(options: { fresh?: boolean } = {}): Promise<void> {
  if (await healthy()) throw new Error(`something already answers on ${serviceOrigin}`);
  if (!existsSync(serviceBin)) throw new Error(`service executable not found: ${serviceBin}`);
  if (options.fresh) rmSync(dataDir, { recursive: true, force: true });
  mkdirSync(dataDir, { recursive: true });
  mkdirSync(path.dirname(logFile), { recursive: true });
  const out = openSync(logFile, "a");
  const child = spawn(
    serviceBin,
    ["--listen", `127.0.0.1:${servicePort}`, "--data", dataDir, "--web", webDir, "--seed", "demo", "--fault-injection"],
    {
      detached: true,
      stdio: ["ignore", out, out],
      env: {
        ...process.env,
        ASAN_OPTIONS: process.env.ASAN_OPTIONS ?? "detect_leaks=0",
        // Every test signs in; at the production hashing cost that is a second of CPU each.
        CORVANE_TEST_CHEAP_PASSWORD_HASHES: "1",
      },
    },
  );
  child.unref();
  writeFileSync(pidFile, String(child.pid));
  await waitFor(healthy, "the service to answer");
}

function runningPid(): number | null {
  try {
    const pid = Number(readFileSync(pidFile, "utf8"));
    return Number.isInteger(pid) && pid > 0 ? pid : null;
  } catch {
    return null;
  }
}

export async function stopService(): Promise<void> {
  const pid = runningPid();
  if (pid === null) return;
  try {
    process.kill(pid, "SIGTERM");
  } catch {
    // already gone
  }
  await waitFor(async () => {
    try {
      process.kill(pid, 0);
      return false;
    } catch {
      return true;
    }
  }, "the service to stop", 15_000);
  rmSync(pidFile, { force: true });
}

export async function restartService(): Promise<void> {
  await stopService();
  await startService();
}
