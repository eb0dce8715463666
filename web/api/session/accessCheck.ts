import { buildApiUrl } from "../buildUrl";
import { TOKEN_KEY } from "./storage";

export interface AccessResult {
  allowed: boolean;
  requiresPlanSelection: boolean;
  reason?: string;
  unavailable: boolean;
  sessionInvalid: boolean;
}

export interface AccessCheckOptions {
  forceRefresh?: boolean;
}

export interface AccessCheckDeps {
  readToken(): string | null;
  isOnline(): boolean;
  fetch: typeof fetch;
  timeoutMs: number;
}

const refused = (extra: Partial<AccessResult> = {}): AccessResult => ({
  allowed: false,
  requiresPlanSelection: false,
  unavailable: false,
  sessionInvalid: false,
  ...extra,
});

async function runCheck(token: string, deps: AccessCheckDeps): Promise<AccessResult> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), deps.timeoutMs);
  try {
    const response = await deps.fetch(buildApiUrl("billing/access"), {
      headers: { Authorization: `Bearer ${token}` },
      signal: controller.signal,
    });
    if (response.status === 401 || response.status === 403) return refused({ sessionInvalid: true });
    if (!response.ok) return refused({ unavailable: true });
    const body: unknown = await response.json();
    if (typeof body !== "object" || body === null) return refused({ unavailable: true });
    const record = body as Record<string, unknown>;
    const result: AccessResult = {
      allowed: Boolean(record.allowed),
      requiresPlanSelection: Boolean(record.requiresPlanSelection),
      unavailable: false,
      sessionInvalid: false,
    };
    if (typeof record.reason === "string") result.reason = record.reason;
    return result;
  } catch {
    // Offline, refused, timed out or an unreadable body: the check was not possible.
    return refused({ unavailable: true });
  } finally {
    clearTimeout(timer);
  }
}

/**
 * The workspace access check. One result is cached per token; an unforced
 * call reuses it or joins the check in flight, a forced one always asks.
 * It never raises: every failure is a result.
 */
export function createAccessChecker(deps: AccessCheckDeps) {
  let cached: { token: string; result: AccessResult } | null = null;
  let running: { token: string; promise: Promise<AccessResult> } | null = null;

  return async function checkWorkspaceAccess({ forceRefresh = false }: AccessCheckOptions = {}): Promise<AccessResult> {
    const token = deps.readToken();
    if (!token) {
      cached = null;
      running = null;
      return refused();
    }
    const cachedResult = cached?.token === token ? cached.result : null;
    if (!deps.isOnline()) return cachedResult ?? refused({ unavailable: true });
    if (!forceRefresh) {
      if (cachedResult) return cachedResult;
      if (running?.token === token) return running.promise;
    }
    const entry = {
      token,
      promise: runCheck(token, deps).then((result) => {
        cached = { token, result };
        if (running === entry) running = null;
        return result;
      }),
    };
    running = entry;
    return entry.promise;
  };
}

export const checkWorkspaceAccess = createAccessChecker({
  readToken: () => localStorage.getItem(TOKEN_KEY),
  isOnline: () => navigator.onLine,
  fetch: (...args) => fetch(...args),
  timeoutMs: 5000,
});

export type Destination = "no-org" | "billing" | "workspace";

export async function resolveDestination(
  orgId: string | null | undefined,
  check: (options: AccessCheckOptions) => Promise<AccessResult> = checkWorkspaceAccess,
): Promise<Destination> {
  if (!orgId) return "no-org";
  const result = await check({ forceRefresh: true });
  return result.requiresPlanSelection ? "billing" : "workspace";
}

export const DESTINATION_PATHS: Record<Destination, string> = {
  billing: "/select-plan",
  "no-org": "/onboarding/no-org",
  workspace: "/",
};
