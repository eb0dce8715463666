/** Pure rules of the update notice: progress, failure texts, versions as shown. */

/** Percent of the expected length received, at most 100; 0 while the length is unknown. */
export function downloadProgress(received: number, expected: number): number {
  if (!(expected > 0)) return 0;
  return Math.min(100, (received / expected) * 100);
}

function ownString(value: unknown, key: string): string | null {
  if (typeof value !== "object" || value === null) return null;
  const field = (value as Record<string, unknown>)[key];
  return typeof field === "string" && field !== "" ? field : null;
}

/** The failure's message, else its text, else the operation's fallback. */
export function updateErrorText(error: unknown, fallback: string): string {
  const message = ownString(error, "message");
  if (message) return message;
  if (typeof error === "string" && error !== "") return error;
  return fallback;
}

/** What the log keeps of a failed installation, whatever shape the failure has. */
export function errorDetails(error: unknown): Record<string, unknown> {
  const record = typeof error === "object" && error !== null ? (error as Record<string, unknown>) : {};
  return {
    message: record.message,
    name: record.name,
    stack: record.stack,
    cause: record.cause,
    text: String(error),
  };
}

/** The version without its leading "v"s, so the notice never reads "vv1.2.3". */
export function displayVersion(version: string): string {
  return version.replace(/^v+/i, "");
}
