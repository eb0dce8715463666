import { shallow } from "zustand/vanilla/shallow";

/**
 * The fields of a channel record that follow its traffic: every new message and read
 * mark replaces them. Views of the conversation itself (the composer, the header) show
 * none of them, so a record that differs only here needs no new drawing there.
 */
export const ACTIVITY_FIELDS: readonly string[] = [
  "unread_count",
  "last_read_seq",
  "last_message_id",
  "last_message_seq",
  "last_message_text",
  "last_message_user_id",
  "last_message_timestamp",
];

function without(record: object, fields: readonly string[]): Record<string, unknown> {
  const rest: Record<string, unknown> = { ...record };
  for (const field of fields) delete rest[field];
  return rest;
}

/** True when the two records differ in nothing but their activity fields. */
export function sameApartFromActivity(a: object, b: object): boolean {
  return a === b || shallow(without(a, ACTIVITY_FIELDS), without(b, ACTIVITY_FIELDS));
}

/**
 * A props comparison for `memo`: the props are equal when every one is the same object,
 * except `channel`, which may also differ in its activity fields only.
 */
export function sameConversationProps<P extends { channel: object }>(previous: P, next: P): boolean {
  return shallow(without(previous, ["channel"]), without(next, ["channel"])) && sameApartFromActivity(previous.channel, next.channel);
}
