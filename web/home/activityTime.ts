const MINUTE = 60_000;
const HOUR = 60 * MINUTE;
const DAY = 24 * HOUR;

function startOfDay(date: Date): number {
  return new Date(date.getFullYear(), date.getMonth(), date.getDate()).getTime();
}

/** Seconds or milliseconds since the epoch as milliseconds; 0 or absent stays 0. */
export function activityMillis(value: number): number {
  return value > 1e12 ? value : value * 1000;
}

/** The label of an entry's time, computed once when it arrives. */
export function activityTimeLabel(occurredAt: number | null | undefined, now: Date = new Date()): string {
  if (!occurredAt || !Number.isFinite(occurredAt)) return "Recently";
  const when = new Date(activityMillis(occurredAt));
  if (Number.isNaN(when.getTime())) return "Recently";
  const ago = now.getTime() - when.getTime();
  if (ago < MINUTE) return "Just now";
  if (ago < HOUR) return `${Math.max(1, Math.floor(ago / MINUTE))}m ago`;
  const today = startOfDay(now);
  const day = startOfDay(when);
  if (day === today) return when.toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
  const yesterday = startOfDay(new Date(today - 12 * HOUR));
  if (day === yesterday) return "Yesterday";
  if (ago < 7 * DAY) return when.toLocaleDateString(undefined, { weekday: "long" });
  return when.toLocaleDateString(undefined, { month: "short", day: "numeric" });
}
