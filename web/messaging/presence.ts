import type { PresenceEndpoints } from "../api/chat/presence";
import { isUnauthorized } from "../api/request";

export type PresenceValue = "online" | "away" | "offline" | "unknown";

export interface PresenceEntryValue {
  userId: string;
  presence: PresenceValue;
}

export type PresenceMap = Readonly<Record<string, PresenceValue>>;

/** The service may add states later; until the interface knows them they read as unknown. */
export function normalisePresence(value: unknown): PresenceValue {
  return value === "online" || value === "away" || value === "offline" ? value : "unknown";
}

/** Larger queries are refused by the service; the rest wait for a presence batch. */
export const PRESENCE_QUERY_LIMIT = 250;

export function presenceQueryIds(userIds: Iterable<string>): string[] {
  const unique = new Set<string>();
  for (const id of userIds) {
    const trimmed = id.trim();
    if (trimmed) unique.add(trimmed);
    if (unique.size === PRESENCE_QUERY_LIMIT) break;
  }
  return [...unique];
}

/** Entries with a user id, their values normalised; anything else is dropped. */
export function presenceEntries(entries: readonly unknown[]): PresenceEntryValue[] {
  const result: PresenceEntryValue[] = [];
  for (const entry of entries) {
    if (typeof entry !== "object" || entry === null) continue;
    const { userId, presence } = entry as { userId?: unknown; presence?: unknown };
    const id = typeof userId === "number" ? String(userId) : userId;
    if (typeof id === "string" && id !== "") result.push({ userId: id, presence: normalisePresence(presence) });
  }
  return result;
}

/** A batch's `users`; a batch without a list changes nothing (null). */
export function presenceBatchEntries(users: unknown): PresenceEntryValue[] | null {
  return Array.isArray(users) ? presenceEntries(users) : null;
}

/** Answered ids take their new value; ids not answered keep theirs. */
export function applyPresenceEntries(map: PresenceMap, entries: readonly unknown[]): PresenceMap {
  const next: Record<string, PresenceValue> = { ...map };
  for (const entry of presenceEntries(entries)) next[entry.userId] = entry.presence;
  return next;
}

/** The map's value, else the member record's own, else unknown. */
export function memberPresence(member: { id: string; presence?: unknown }, map: PresenceMap): PresenceValue {
  return map[member.id] ?? (member.presence === undefined ? "unknown" : normalisePresence(member.presence));
}

export interface PresenceQueryHooks {
  /** A 401: the token is no longer good. */
  onSessionInvalid(): void;
  log?: Pick<Console, "warn">;
}

/**
 * Asks for the presence of up to 250 distinct users. A failure only costs freshness,
 * so it is logged and answers no entries; a refused token ends the session.
 */
export async function queryPresence(
  api: PresenceEndpoints,
  token: string,
  userIds: Iterable<string>,
  { onSessionInvalid, log = console }: PresenceQueryHooks,
): Promise<PresenceEntryValue[]> {
  const ids = presenceQueryIds(userIds);
  if (ids.length === 0) return [];
  try {
    return presenceEntries(await api.queryPresence({ token, userIds: ids }));
  } catch (error) {
    log.warn("[MainApp] Failed to load presence:", error);
    if (isUnauthorized(error)) onSessionInvalid();
    return [];
  }
}
