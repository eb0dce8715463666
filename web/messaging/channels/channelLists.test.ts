import { describe, expect, it } from "vitest";
import type { Channel } from "../../api/chat/channels";
import {
  deriveChannelLists,
  describeDecision,
  directMessageColourKey,
  directMessageName,
  directMessagePartner,
  headerAvatars,
  inviteCandidates,
  inviteEmptyText,
  memberName,
  membersWithoutDirectMessage,
  nameInitials,
  newDirectMessageRecord,
  panelInitials,
  renameDecision,
} from "./channelLists";

const channel = (fields: Partial<Channel> & { id: string }): Channel => ({ name: fields.id, ...fields });
const dm = (id: string, fields: Partial<Channel> = {}): Channel => channel({ id, name: `DM-${id}`, is_dm: true, is_public: false, ...fields });

const ada = { id: "u-ada", first_name: "Ada", last_name: "Lovelace", email: "ada@demo.test" };
const grace = { id: "u-grace", first_name: "Grace", last_name: "Hopper", email: "Grace@Demo.test" };
const linus = { id: "u-linus", first_name: "Linus", last_name: "Torvalds", email: "linus@demo.test" };
const margaret = { id: "u-margaret", first_name: "", last_name: null, email: "margaret@demo.test" };

describe("derived channel lists", () => {
  const list = [
    channel({ id: "general" }),
    channel({ id: "a1", name: "Assistant" }),
    channel({ id: "private", is_public: false }),
    dm("d1"),
  ];

  it.each([
    ["nothing selected", null, ["general", "private"], ["d1"], null],
    ["a listed channel", "private", ["general", "private"], ["d1"], "private"],
    ["the hidden assistant channel can still be the selected one", "a1", ["general", "private"], ["d1"], "a1"],
    ["a direct message", "d1", ["general", "private"], ["d1"], "d1"],
    ["an id not in the list", "gone", ["general", "private"], ["d1"], null],
  ])("%s", (_name, selectedId, regular, dms, selected) => {
    const lists = deriveChannelLists(list, selectedId);
    expect(lists.regular.map((c) => c.id)).toEqual(regular);
    expect(lists.directMessages.map((c) => c.id)).toEqual(dms);
    expect(lists.selected?.id ?? null).toBe(selected);
  });
});

describe("direct messages", () => {
  it.each([
    ["the other member's name", { dm_other_user_name: "Grace Hopper", dm_other_user_email: "grace@demo.test" }, "Grace Hopper"],
    ["the email without a name", { dm_other_user_name: null, dm_other_user_email: "grace@demo.test" }, "grace@demo.test"],
    ["a blank name counts as none", { dm_other_user_name: "  ", dm_other_user_email: "grace@demo.test" }, "grace@demo.test"],
    ["the channel name without DM-", { name: "DM-grace" }, "grace"],
  ])("are named by %s", (_name, fields, expected) => {
    expect(directMessageName(dm("d1", fields))).toBe(expected);
  });

  it.each([
    ["the member matched by email in any case", { dm_other_user_email: "grace@demo.TEST" }, "u-grace"],
    ["the email when no member matches", { dm_other_user_email: "gone@demo.test" }, "gone@demo.test"],
    ["the channel id without an email", {}, "d1"],
  ])("colour their avatar by %s", (_name, fields, expected) => {
    const channelRecord = dm("d1", fields);
    expect(directMessageColourKey(channelRecord, directMessagePartner(channelRecord, [ada, grace]))).toBe(expected);
  });

  it.each([
    ["everyone but oneself without any DM", [], ["u-grace", "u-linus", "u-margaret"]],
    ["a DM found by the partner's email, in any case", [dm("d1", { dm_other_user_email: "GRACE@demo.test" })], ["u-linus", "u-margaret"]],
    ["a DM found by its name when it carries no email", [dm("d1", { name: "DM-linus@demo.test" })], ["u-grace", "u-margaret"]],
    ["a DM with someone else leaves the member in", [dm("d1", { dm_other_user_email: "someone@else.test" })], ["u-grace", "u-linus", "u-margaret"]],
  ])("dimmed member rows: %s", (_name, dms, expected) => {
    const rows = membersWithoutDirectMessage([ada, grace, linus, margaret], dms, "u-ada");
    expect(rows.map((member) => member.id)).toEqual(expected);
  });

  it("join the list as the frame's defaults for a new one", () => {
    const record = newDirectMessageRecord(dm("d9", { org_id: null, unread_count: 4, description: "x" }), "org-1", new Date("2025-01-02T03:04:05Z"));
    expect(record).toMatchObject({
      id: "d9",
      org_id: "org-1",
      description: null,
      is_public: false,
      created_at: "2025-01-02T03:04:05.000Z",
      last_read_at: null,
      unread_count: 0,
    });
  });
});

describe("member names and initials", () => {
  it.each([
    ["Ada Lovelace", "AL"],
    ["Grace Brewster Hopper", "GB"],
    ["margaret", "MA"],
    ["  ", ""],
  ])("initials of %j", (name, expected) => {
    expect(nameInitials(name)).toBe(expected);
  });

  it.each([
    ["first and last name", ada, "Ada Lovelace"],
    ["first name only", { id: "x", first_name: "Ada", last_name: null, email: "a@b.c" }, "Ada"],
    ["the email's local part", margaret, "margaret"],
    ["nothing at all", { id: "x" }, ""],
  ])("name from %s", (_name, member, expected) => {
    expect(memberName(member)).toBe(expected);
  });

  it.each([
    ["first and last letters", ada, "AL"],
    ["the email's first letter", margaret, "M"],
  ])("panel initials from %s", (_name, member, expected) => {
    expect(panelInitials(member)).toBe(expected);
  });
});

describe("header avatars", () => {
  const people = (count: number) => Array.from({ length: count }, (_v, i) => ({ id: `u${i}` }));
  it.each([
    [1, 1, 0, "1 member", "0 more members"],
    [5, 5, 0, "5 members", "0 more members"],
    [6, 5, 1, "6 members", "1 more member"],
    [12, 5, 7, "12 members", "7 more members"],
  ])("%i members show %i avatars and +%i", (count, shown, rest, title, restTitle) => {
    const avatars = headerAvatars(people(count));
    expect(avatars.shown).toHaveLength(shown);
    expect(avatars.rest).toBe(rest);
    expect(avatars.title).toBe(title);
    expect(avatars.restTitle).toBe(restTitle);
  });
});

describe("rename and describe decisions", () => {
  it.each([
    ["blank", "general", "   ", { kind: "leave" }],
    ["unchanged", "general", " general ", { kind: "leave" }],
    ["a new name, trimmed", "general", "  news ", { kind: "save", name: "news" }],
    ["a change of case", "general", "General", { kind: "save", name: "General" }],
  ])("rename: %s", (_name, current, draft, expected) => {
    expect(renameDecision(current, draft)).toEqual(expected);
  });

  it.each([
    ["unchanged text", "About us", " About us ", { kind: "leave" }],
    ["still empty", null, "  ", { kind: "leave" }],
    ["cleared", "About us", "  ", { kind: "save", description: null }],
    ["new text, trimmed", null, " Plans ", { kind: "save", description: "Plans" }],
  ])("describe: %s", (_name, current, draft, expected) => {
    expect(describeDecision(current, draft)).toEqual(expected);
  });
});

describe("adding members", () => {
  it("offers organization members not in the channel, searched by first, last name and email", () => {
    const inChannel = [{ id: "u-ada" }];
    const everyone = [ada, grace, linus, margaret];
    expect(inviteCandidates(everyone, inChannel, "").map((m) => m.id)).toEqual(["u-grace", "u-linus", "u-margaret"]);
    expect(inviteCandidates(everyone, inChannel, "HOP").map((m) => m.id)).toEqual(["u-grace"]);
    expect(inviteCandidates(everyone, inChannel, "linus").map((m) => m.id)).toEqual(["u-linus"]);
    expect(inviteCandidates(everyone, inChannel, "margaret@").map((m) => m.id)).toEqual(["u-margaret"]);
    expect(inviteCandidates(everyone, inChannel, "lovelace")).toEqual([]);
  });

  it.each([
    [0, "No org members found"],
    [3, "All org members are already in this channel"],
  ])("empty text with %i organization members", (count, expected) => {
    expect(inviteEmptyText(count)).toBe(expected);
  });
});
