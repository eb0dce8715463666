import { endOfDay, format, isValid } from "date-fns";

// Who can be assigned, and how people and dates read on the board.

export interface Person {
  id: string;
  first_name?: string | null | undefined;
  last_name?: string | null | undefined;
  email?: string | null | undefined;
}

export function displayName(person: Person): string {
  const name = `${person.first_name?.trim() ?? ""} ${person.last_name?.trim() ?? ""}`.trim();
  return name || person.email?.trim() || "";
}

export function initials(person: Person): string {
  const first = person.first_name?.trim() || person.email?.trim() || "";
  const last = person.last_name?.trim() ?? "";
  return `${first.charAt(0)}${last.charAt(0)}`.toUpperCase();
}

/** The workspace's members plus the current user when missing, by display name. */
export function buildRoster(members: readonly Person[], currentUser: Person | null): Person[] {
  const people = [...members];
  if (currentUser && !people.some((member) => member.id === currentUser.id)) people.push(currentUser);
  const collator = new Intl.Collator(undefined, { sensitivity: "base" });
  return people.sort((a, b) => collator.compare(displayName(a), displayName(b)));
}

/** Short month and day, with the year when it is not this year; nothing for an invalid date. */
export function formatShortDate(time: number, now: number = Date.now()): string {
  const date = new Date(time);
  if (!isValid(date)) return "";
  const sameYear = date.getFullYear() === new Date(now).getFullYear();
  return date.toLocaleDateString(undefined, sameYear ? { month: "short", day: "numeric" } : { month: "short", day: "numeric", year: "numeric" });
}

/** Overdue once the end of the due day (local time) has passed. */
export function isOverdue(dueDate: number, now: number = Date.now()): boolean {
  return endOfDay(new Date(dueDate)).getTime() < now;
}

/** Start of a calendar day in local time, as the due date stores it. */
export function dayKey(time: number): string {
  return format(new Date(time), "yyyy-MM-dd");
}
