/**
 * The fields of a channel record that follow its traffic: every new message and read
 * mark replaces them. Views of the conversation itself (the composer, the header) show
 * none of them, so a record that differs only here needs no new drawing there.
 */
export const ACTIVITY_FIELDS: ReadonlySet<string> = new Set([
  "unread_count",
  "last_read_seq",
  "last_message_id",
  "last_message_seq",
  "last_message_text",
  "last_message_user_id",
  "last_message_timestamp",
]);

/** True when the two records differ in nothing but their activity fields. */
export function sameApartFromActivity(a: object, b: object): boolean {
  if (a === b) return true;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) {
    if (!ACTIVITY_FIELDS.has(key) && !Object.is(left[key], right[key])) return false;
  }
  return true;
}

/**
 * A props comparison for `memo`: the props are equal when every one is the same object,
 * except `channel`, which may also differ in its activity fields only.
 */
export function sameConversationProps<P extends { channel: object }>(previous: P, next: P): boolean {
  const left = previous as Record<string, unknown>;
  const right = next as Record<string, unknown>;
  const keys = new Set([...Object.keys(left), ...Object.keys(right)]);
  for (const key of keys) {
    if (key !== "channel" && !Object.is(left[key], right[key])) return false;
  }
  return sameApartFromActivity(previous.channel, next.channel);
}
