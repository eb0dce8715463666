import { baseApiUrl, chatApiUrl } from "./config";

export interface BuildUrlOptions {
  /** Percent-encode each path piece (default true). */
  encode?: boolean;
  /** Keep empty segments and pieces instead of collapsing them (default false). */
  allowEmpty?: boolean;
  /** Re-parse the generated address and fail when it does not parse (default true). */
  validate?: boolean;
  query?: Record<string, unknown>;
  hash?: string;
}

export type UrlPart = string | null | undefined | BuildUrlOptions;

function isOptionsRecord(value: unknown): value is BuildUrlOptions {
  return typeof value === "object" && value !== null && !Array.isArray(value) && !(value instanceof Date);
}

function encodePiece(piece: string): string {
  let decoded = piece;
  try {
    decoded = decodeURIComponent(piece);
  } catch {
    // A stray "%" is not an encoding; encode the piece as it stands.
  }
  // Decoding first keeps an already-encoded piece from being encoded twice;
  // an encoded slash comes out as a real path separator.
  return encodeURIComponent(decoded).replace(/%2F/g, "/");
}

function normaliseSegment(raw: unknown, encode: boolean, allowEmpty: boolean): string | null {
  if (raw === null || raw === undefined) return null;
  if (typeof raw !== "string") throw new Error(`Path segment must be a string, got ${typeof raw}`);
  const trimmed = raw.trim();
  if (!allowEmpty && trimmed === "") return null;
  const stripped = trimmed.replace(/^\/+/, "").replace(/\/+$/, "");
  let out = stripped;
  if (encode) {
    let pieces = stripped.split("/");
    if (!allowEmpty) pieces = pieces.filter((piece) => piece !== "");
    out = pieces.map(encodePiece).join("/");
  }
  if (!allowEmpty && out === "") return null;
  return out;
}

/**
 * Joins a base address and path segments into an absolute URL. Absent or
 * empty segments collapse, so a missing identifier never produces "//".
 */
export function buildUrl(base: string, ...parts: UrlPart[]): string {
  const last = parts.length > 0 ? parts[parts.length - 1] : undefined;
  const options: BuildUrlOptions = isOptionsRecord(last) ? last : {};
  const segments: unknown[] = isOptionsRecord(last) ? parts.slice(0, -1) : parts;
  const { encode = true, allowEmpty = false, validate = true, query, hash } = options;

  const rawBase: unknown = base;
  if (typeof rawBase !== "string" || rawBase === "") throw new Error("Base URL must be a non-empty string");
  const trimmedBase = rawBase.trim();
  if (trimmedBase === "") throw new Error("Base URL cannot be empty or whitespace");
  let url: URL;
  try {
    url = new URL(trimmedBase);
  } catch {
    throw new Error(`Invalid base URL: ${trimmedBase}`);
  }

  const basePath = url.pathname.replace(/\/+$/, "");
  const cleaned: string[] = [];
  for (const segment of segments) {
    const normalised = normaliseSegment(segment, encode, allowEmpty);
    if (normalised !== null) cleaned.push(normalised);
  }
  let path = cleaned.length > 0 ? `${basePath}/${cleaned.join("/")}` : basePath;
  if (!path.startsWith("/")) path = `/${path}`;
  url.pathname = path;

  if (query) {
    for (const [key, value] of Object.entries(query)) {
      if (value === null || value === undefined) continue;
      url.searchParams.append(key, String(value));
    }
  }
  if (hash !== undefined && hash !== "") url.hash = hash.startsWith("#") ? hash : `#${hash}`;

  const text = url.toString();
  if (validate) {
    try {
      new URL(text);
    } catch {
      throw new Error(`Generated invalid URL: ${text}`);
    }
  }
  return text;
}

export function buildApiUrl(...parts: UrlPart[]): string {
  return buildUrl(baseApiUrl, ...parts);
}

export function buildChatApiUrl(...parts: UrlPart[]): string {
  return buildUrl(chatApiUrl, ...parts);
}
