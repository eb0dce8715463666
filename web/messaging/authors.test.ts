import { describe, expect, it } from "vitest";
import { AuthorDirectory, conversationLabel, messageAuthor, type ChatMember } from "./authors";

const members = new Map<string, ChatMember>([
  ["u1", { id: "u1", first_name: "Ada", last_name: "Lovelace", email: "ada@x" }],
  ["u2", { id: "u2", first_name: "", last_name: null, email: "bob@x" }],
]);

describe("authors", () => {
  it.each([
    ["a member by full name", { userId: "u1", isBot: false, botName: null }, { name: "Ada Lovelace", initials: "AL", kind: "member" }],
    ["the signed-in user as You", { userId: "u1", isBot: false, botName: null }, { name: "You", kind: "self" }, "u1"],
    ["a member without names by email", { userId: "u2", isBot: false, botName: null }, { name: "bob@x", initials: "U2" }],
    ["an unknown id by its first 8 characters", { userId: "abcdefghijk", isBot: false, botName: null }, { name: "abcdefgh", initials: "AB" }],
    ["a bot by its name", { userId: "u1", isBot: true, botName: "Google Calendar" }, { name: "Google Calendar", initials: "GC", kind: "bot" }],
    ["a nameless bot as App", { userId: "", isBot: true, botName: null }, { name: "App", initials: "A" }],
  ])("names %s", (_name, message, expected, me = "someone") => {
    expect(messageAuthor(message, members, me)).toMatchObject(expected);
  });

  it.each([
    [{ id: "c", name: "general" }, "#general"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true, dm_other_user_name: "Ada Lovelace" }, "Ada Lovelace"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true, dm_other_user_email: "ada@x" }, "ada@x"],
    [{ id: "c", name: "DM-u1-u2", is_dm: true }, "u1-u2"],
  ])("labels the conversation %o", (channel, label) => {
    expect(conversationLabel(channel)).toBe(label);
  });

  it("answers the same author record while what a row shows is unchanged", () => {
    const directory = new AuthorDirectory();
    const message = { userId: "u1", isBot: false, botName: null };
    const first = directory.lookup(message, members, "me");
    const online = new Map(members).set("u1", { ...members.get("u1")!, presence: "online" });
    expect(directory.lookup(message, online, "me")).toBe(first);
    const renamed = new Map(members).set("u1", { id: "u1", first_name: "Ada", last_name: "King" });
    expect(directory.lookup(message, renamed, "me")).toMatchObject({ name: "Ada King" });
  });
});
