const savedFormat = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });

/** Below this a number counts as seconds since the epoch. */
const SECONDS_LIMIT = 1e10;

function toMillis(value: unknown): number {
  if (typeof value === "number") return value < SECONDS_LIMIT ? value * 1000 : value;
  if (typeof value !== "string") return Number.NaN;
  const text = value.trim();
  // Only a wholly numeric string is a count; an ISO date parsed as an integer
  // would stop at its year.
  if (/^-?\d+(\.\d+)?$/.test(text)) {
    const n = Number(text);
    return n < SECONDS_LIMIT ? n * 1000 : n;
  }
  return Date.parse(text);
}

/** Time of a pin or bookmark: "Jan 5, 3:07 PM", "N/A" when absent, "Invalid date" when unreadable. */
export function formatSavedTime(value: unknown): string {
  if (value === null || value === undefined || value === "") return "N/A";
  const millis = toMillis(value);
  const date = new Date(millis);
  if (!Number.isFinite(millis) || Number.isNaN(date.getTime())) return "Invalid date";
  return savedFormat.format(date);
}
