import { describe, expect, it } from "vitest";
import { conversationLabel, messageAuthor, type AuthorSummary } from "./authors";

const ada: AuthorSummary = { firstName: "Ada", lastName: "Lovelace", fullName: "Ada Lovelace" };
const person = (userId: string) => ({ userId, isBot: false, botName: null });

describe("authors", () => {
  it.each([
    ["a person by full name", person("u1"), ada, { name: "Ada Lovelace", initials: "AL", kind: "member" }],
    ["the signed-in user as You", person("u1"), ada, { name: "You", initials: "AL", kind: "self" }, "u1"],
    ["a first name alone by its first two letters", person("u2"), { firstName: "grace", lastName: null, fullName: null }, { name: "u2", initials: "GR" }],
    ["an unknown user by the id's first 8 characters", person("abcdefghijk"), undefined, { name: "abcdefgh", initials: "AB" }],
    ["no id as Unknown User", person(""), undefined, { name: "Unknown User", initials: "UN" }],
    ["a bot by its name", { userId: "u1", isBot: true, botName: "Google Calendar" }, ada, { name: "Google Calendar", initials: "GC", kind: "bot" }],
    ["a nameless bot as App", { userId: "", isBot: true, botName: null }, undefined, { name: "App", initials: "A", kind: "bot" }],
    ["a bot with a blank name", { userId: "", isBot: true, botName: "  " }, undefined, { name: "App" }],
  ])("names %s", (_name, message, user, expected, me = "someone") => {
    expect(messageAuthor(message, user, me)).toMatchObject(expected);
  });

  it.each([
    [{ id: "c", name: "general" }, "#general"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true, dm_other_user_name: "Ada Lovelace" }, "Ada Lovelace"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true, dm_other_user_email: "ada@x" }, "ada@x"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true }, "u1-u2"],
  ])("labels the conversation %o", (channel, label) => {
    expect(conversationLabel(channel)).toBe(label);
  });
});
