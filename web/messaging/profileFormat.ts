import { isCorvaneApiError } from "../api/request";
import type { UserProfile } from "../api/users";
import { DAY_MS } from "./dayGroups";
const HOUR_MS = 3_600_000;
const MINUTE_MS = 60_000;

const shortDate = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric" });
const longDate = new Intl.DateTimeFormat("en-US", { month: "long", day: "numeric", year: "numeric" });

/** "Just now", "5m ago", "3h ago", "7d ago", then a date such as "Mar 5". */
export function relativeTime(moment: number, now: number): string {
  const elapsed = now - moment;
  const days = Math.floor(elapsed / DAY_MS);
  if (days > 7) return shortDate.format(moment);
  if (days > 0) return `${days}d ago`;
  const hours = Math.floor(elapsed / HOUR_MS);
  if (hours > 0) return `${hours}h ago`;
  const minutes = Math.floor(elapsed / MINUTE_MS);
  if (minutes > 0) return `${minutes}m ago`;
  return "Just now";
}

export function profileInitials(profile: Pick<UserProfile, "firstName" | "lastName" | "email"> | null): string {
  const letters = `${profile?.firstName?.trim().charAt(0) ?? ""}${profile?.lastName?.trim().charAt(0) ?? ""}`;
  if (letters) return letters.toUpperCase();
  const email = profile?.email?.trim();
  return email ? email.charAt(0).toUpperCase() : "?";
}

export function profileName(profile: Pick<UserProfile, "fullName" | "email"> | null): string {
  if (!profile) return "Unknown User";
  return profile.fullName?.trim() || profile.email?.trim() || "Unknown User";
}

/** "March 5, 2024"; null when the date cannot be read. */
export function memberSince(createdAt: string | number | null): string | null {
  if (createdAt === null || createdAt === "") return null;
  const date = new Date(createdAt);
  return Number.isNaN(date.getTime()) ? null : longDate.format(date);
}

/** The zone's long US English name, or the zone's own name when it cannot be named. */
export function timeZoneLongName(zone: string, at: number = Date.now()): string {
  try {
    const parts = new Intl.DateTimeFormat("en-US", { timeZone: zone, timeZoneName: "long" }).formatToParts(at);
    return parts.find((part) => part.type === "timeZoneName")?.value ?? zone;
  } catch {
    return zone;
  }
}

/** "3:05 PM" in the zone, or "Unknown" for a zone the platform does not know. */
export function localTimeIn(zone: string, at: number = Date.now()): string {
  try {
    return new Intl.DateTimeFormat("en-US", { timeZone: zone, hour: "numeric", minute: "2-digit", hour12: true }).format(at);
  } catch {
    return "Unknown";
  }
}

/** The panel's error line for a failed profile load. */
export function profileLoadError(error: unknown): string {
  if (isCorvaneApiError(error)) return "Failed to fetch user info";
  return error instanceof Error && error.message ? error.message : "Failed to load user info";
}
