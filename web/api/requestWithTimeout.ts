import { buildApiUrl } from "./buildUrl";

export interface TimedRequestOptions {
  method?: string;
  body?: unknown;
  timeoutMs?: number;
}

// Statuses whose answers may not carry a body at all.
const BODYLESS_STATUSES = new Set([101, 103, 204, 205, 304]);

/**
 * A main API request that gives up after `timeoutMs`, body included: a service
 * that sends its headers and then stalls must not hold the caller. Failures are
 * plain errors "HTTP <status>: <text>", so callers can match the status prefix.
 * The caller decodes the returned answer, which is already fully read.
 */
export async function requestWithTimeout(
  path: string,
  token: string | null | undefined,
  { method = "GET", body, timeoutMs = 15000 }: TimedRequestOptions = {},
): Promise<Response> {
  const controller = new AbortController();
  const timedOut = new Promise<never>((_resolve, reject) => {
    controller.signal.addEventListener("abort", () => reject(new DOMException("The request timed out", "AbortError")));
  });
  timedOut.catch(() => {}); // only awaited through the race below
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const headers = new Headers();
    if (token) headers.set("Authorization", `Bearer ${token}`);
    const init: RequestInit = { method, headers, signal: controller.signal };
    if (body !== undefined) {
      headers.set("Content-Type", "application/json");
      init.body = JSON.stringify(body);
    }
    const response = await Promise.race([fetch(buildApiUrl(path), init), timedOut]);
    if (!response.ok) throw new Error(`HTTP ${response.status}: ${response.statusText}`);
    const content = await Promise.race([response.arrayBuffer(), timedOut]);
    return new Response(BODYLESS_STATUSES.has(response.status) ? null : content, {
      status: response.status,
      statusText: response.statusText,
      headers: response.headers,
    });
  } finally {
    clearTimeout(timer);
  }
}
