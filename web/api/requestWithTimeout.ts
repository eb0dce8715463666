import { buildApiUrl } from "./buildUrl";

export interface TimedRequestOptions {
  method?: string;
  body?: unknown;
  timeoutMs?: number;
}

/**
 * A main API request that gives up after `timeoutMs`. Failures are plain
 * errors "HTTP <status>: <text>", so callers can match the status prefix.
 * The caller decodes the returned answer.
 */
export async function requestWithTimeout(
  path: string,
  token: string | null | undefined,
  { method = "GET", body, timeoutMs = 15000 }: TimedRequestOptions = {},
): Promise<Response> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const headers = new Headers();
    if (token) headers.set("Authorization", `Bearer ${token}`);
    const init: RequestInit = { method, headers, signal: controller.signal };
    if (body !== undefined) {
      headers.set("Content-Type", "application/json");
      init.body = JSON.stringify(body);
    }
    const response = await fetch(buildApiUrl(path), init);
    if (!response.ok) throw new Error(`HTTP ${response.status}: ${response.statusText}`);
    return response;
  } finally {
    clearTimeout(timer);
  }
}
