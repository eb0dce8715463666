export type JsonValue = string | number | boolean | null | JsonValue[] | { [key: string]: JsonValue };

export class CorvaneApiError extends Error {
  override readonly name = "CorvaneApiError";
  readonly status: number;
  readonly payload: JsonValue | null;

  constructor(message: string, status: number, payload: JsonValue | null) {
    super(message);
    this.status = status;
    this.payload = payload;
  }
}

export function isCorvaneApiError(value: unknown): value is CorvaneApiError {
  return value instanceof CorvaneApiError;
}

/** A 401 answer: the token is no longer good, and the caller ends the session. */
export function isUnauthorized(value: unknown): boolean {
  return isCorvaneApiError(value) && value.status === 401;
}

/** What to show for a failure: its own message, else the caller's fallback. */
export function failureMessage(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export interface RequestOptions extends Omit<RequestInit, "body" | "headers"> {
  token?: string | null;
  /** Any JSON value; null is a body too and is sent as "null". */
  body?: unknown;
  headers?: HeadersInit;
  fallbackError?: string;
}

const DEFAULT_FALLBACK = "Request failed";

async function send(url: string, options: RequestOptions): Promise<Response> {
  const { token, body, headers: extraHeaders, fallbackError: _fallback, ...transport } = options;
  const headers = new Headers(extraHeaders);
  if (token) headers.set("Authorization", `Bearer ${token}`);
  const hasBody = "body" in options && body !== undefined;
  if (hasBody) headers.set("Content-Type", "application/json");
  const init: RequestInit = { ...transport, method: transport.method ?? "GET", headers };
  if (hasBody) init.body = JSON.stringify(body);
  return fetch(url, init);
}

async function readPayload(response: Response): Promise<JsonValue | null> {
  try {
    const text = await response.text();
    return JSON.parse(text) as JsonValue;
  } catch {
    return null;
  }
}

function errorText(payload: JsonValue | null): string | null {
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
  const error = payload.error;
  return typeof error === "string" && error !== "" ? error : null;
}

async function failure(response: Response, fallback: string | undefined): Promise<CorvaneApiError> {
  const payload = await readPayload(response);
  return new CorvaneApiError(errorText(payload) ?? fallback ?? DEFAULT_FALLBACK, response.status, payload);
}

/** Sends a request and returns the decoded JSON answer; non-2xx answers raise CorvaneApiError. */
export async function requestJson(url: string, options: RequestOptions = {}): Promise<unknown> {
  const response = await send(url, options);
  if (!response.ok) throw await failure(response, options.fallbackError);
  return (await response.json()) as unknown;
}

/** Like requestJson, but a successful answer's body is never read. */
export async function requestEmpty(url: string, options: RequestOptions = {}): Promise<void> {
  const response = await send(url, options);
  if (!response.ok) throw await failure(response, options.fallbackError);
}
