import { htmlToPlainText } from "./htmlText";

export const PREVIEW_LENGTH = 150;

/** First letter of each name, upper-cased; "U" when there is neither. */
export function initialsOf(firstName?: string | null, lastName?: string | null): string {
  const letters = `${firstName?.trim().charAt(0) ?? ""}${lastName?.trim().charAt(0) ?? ""}`.toUpperCase();
  return letters || "U";
}

export function fullNameOf(firstName?: string | null, lastName?: string | null): string {
  return [firstName?.trim(), lastName?.trim()].filter((part): part is string => Boolean(part)).join(" ");
}

/** One line of a post body: text without tags, cut to 150 characters with "..." after. */
export function postPreview(html: string): string {
  const text = htmlToPlainText(html);
  return text.length > PREVIEW_LENGTH ? `${text.slice(0, PREVIEW_LENGTH)}...` : text;
}

/** The service keeps the two strings equal until the first edit. */
export function isEdited(createdAt: string, updatedAt: string): boolean {
  return createdAt !== updatedAt;
}

const dateFormat = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric", year: "numeric" });
const dateTimeFormat = new Intl.DateTimeFormat("en-US", {
  month: "short",
  day: "numeric",
  year: "numeric",
  hour: "numeric",
  minute: "2-digit",
});

function format(formatter: Intl.DateTimeFormat, iso: string): string {
  const date = new Date(iso);
  return Number.isNaN(date.getTime()) ? "" : formatter.format(date);
}

/** "Jan 5, 2026" */
export function formatPostDate(iso: string): string {
  return format(dateFormat, iso);
}

/** "Jan 5, 2026, 3:07 PM" */
export function formatPostDateTime(iso: string): string {
  return format(dateTimeFormat, iso);
}
