// Claims are read without checking the signature: the service does that on
// every request. The client only decides whether a token is worth sending.

export type TokenClaims = Record<string, unknown>;

function decodeBase64Url(part: string): string {
  let base64 = part.replace(/-/g, "+").replace(/_/g, "/");
  while (base64.length % 4 !== 0) base64 += "=";
  const binary = atob(base64);
  const bytes = Uint8Array.from(binary, (char) => char.charCodeAt(0));
  return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
}

// Screens ask for the same token's claims on every render; decoding it once is enough.
let lastDecoded: { token: string; claims: TokenClaims | null } | null = null;

export function decodeTokenClaims(token: string | null | undefined): TokenClaims | null {
  if (!token) return null;
  if (lastDecoded?.token === token) return lastDecoded.claims;
  const claims = decodeClaims(token);
  lastDecoded = { token, claims };
  return claims;
}

function decodeClaims(token: string): TokenClaims | null {
  const parts = token.split(".");
  const payload = parts[1];
  if (parts.length < 2 || payload === undefined) return null;
  try {
    const claims: unknown = JSON.parse(decodeBase64Url(payload));
    if (typeof claims !== "object" || claims === null || Array.isArray(claims)) return null;
    return Object.freeze(claims as TokenClaims);
  } catch {
    return null;
  }
}

export function isTokenUsable(token: string | null | undefined, nowMs: number = Date.now()): boolean {
  const claims = decodeTokenClaims(token);
  if (!claims) return false;
  const subject = claims.sub === undefined || claims.sub === null ? claims.userId : claims.sub;
  if (typeof subject !== "string" || subject.trim() === "") return false;
  const exp = claims.exp;
  if (typeof exp === "number" && exp <= Math.floor(nowMs / 1000)) return false;
  return true;
}

export function tokenOrgId(token: string | null | undefined): string | null {
  const orgId = decodeTokenClaims(token)?.orgId;
  return typeof orgId === "string" && orgId.trim() !== "" ? orgId : null;
}
