import { plainMessage, type Message } from "./messageTypes";

/** A confirmed message with every field filled; tests override what they look at. */
export function makeMessage(overrides: Partial<Message> & { id: string }): Message {
  return plainMessage({ text: `<p>${overrides.id}</p>`, userId: "u1", timestamp: 1_700_000_000_000, ...overrides });
}

/** A service message in wire form. */
export function wire(id: string | number, fields: { [key: string]: unknown } = {}): { id: string | number; [key: string]: unknown } {
  return { id, text: `<p>${id}</p>`, user_id: "u1", timestamp: 1_700_000_000_000, ...fields };
}
