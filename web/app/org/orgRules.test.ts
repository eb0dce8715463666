import { describe, expect, it } from "vitest";
import type { OrgMember } from "./orgAdminApi";
import {
  expiresText,
  initials,
  inviteResults,
  inviteRowErrors,
  isLastOwner,
  memberActions,
  nameLength,
  normaliseWorkspaceName,
  resultLine,
  resultTag,
  reviewNotice,
  visibleInvitations,
  workspaceNameError,
} from "./orgRules";

describe("workspace name", () => {
  const eighty = "a".repeat(80);
  it.each([
    { raw: eighty, saved: eighty, error: null },
    { raw: `  ${eighty}  `, saved: eighty, error: null },
    { raw: `${eighty}b`, saved: `${eighty}b`, error: "Workspace name must be 80 characters or fewer" },
    { raw: "  Acme   Rockets\t\nInc ", saved: "Acme Rockets Inc", error: null },
    { raw: `${"a ".repeat(40)}`, saved: "a ".repeat(40).trim(), error: null },
    { raw: "   ", saved: "", error: "Workspace name is required" },
    { raw: "é".repeat(80), saved: "é".repeat(80), error: null },
    { raw: "🚀".repeat(80), saved: "🚀".repeat(80), error: null },
    { raw: "🚀".repeat(81), saved: "🚀".repeat(81), error: "Workspace name must be 80 characters or fewer" },
  ])("$raw", ({ raw, saved, error }) => {
    const normalised = normaliseWorkspaceName(raw);
    expect(normalised).toBe(saved);
    expect(workspaceNameError(normalised)).toBe(error);
  });

  it("counts the normalised form in characters", () => {
    expect(nameLength(normaliseWorkspaceName("  a   b  "))).toBe(3);
    expect(nameLength("🚀🚀")).toBe(2);
  });
});

describe("member actions", () => {
  const table: [viewer: string, target: string, actions: string[]][] = [
    ["owner", "member", ["makeAdmin", "transfer", "remove"]],
    ["owner", "admin", ["makeMember", "transfer", "remove"]],
    ["owner", "owner", []],
    ["admin", "member", ["remove"]],
    ["admin", "admin", []],
    ["admin", "owner", []],
    ["member", "member", []],
    ["member", "admin", []],
    ["member", "owner", []],
  ];
  it.each(table)("%s viewing %s", (viewer, target, actions) => {
    expect(memberActions(viewer, target, false)).toEqual(actions);
    expect(memberActions(viewer, target, true)).toEqual([]);
  });
});

describe("last owner", () => {
  const member = (id: string, role: string): OrgMember => ({ id, role, email: `${id}@x.test`, first_name: id, last_name: "" });
  it.each([
    { name: "the only owner", role: "owner", loaded: true, members: [member("me", "owner"), member("b", "member")], last: true },
    { name: "a second owner", role: "owner", loaded: true, members: [member("me", "owner"), member("b", "owner")], last: false },
    { name: "members still loading", role: "owner", loaded: false, members: [member("me", "owner")], last: false },
    { name: "an admin viewer", role: "admin", loaded: true, members: [member("me", "admin"), member("b", "owner")], last: false },
    { name: "the one owner is someone else", role: "owner", loaded: true, members: [member("b", "owner")], last: false },
  ])("$name", ({ role, loaded, members, last }) => {
    expect(isLastOwner(role, loaded, members, "me")).toBe(last);
  });
});

describe("display helpers", () => {
  it("initials fall back to the upper-cased e-mail", () => {
    expect(initials({ first_name: "Ada", last_name: "Lovelace", email: "ada@x" })).toBe("AL");
    expect(initials({ first_name: "", last_name: "Hopper", email: "grace@x" })).toBe("GH");
    expect(initials({ first_name: null, last_name: null, email: "linus@x" })).toBe("L");
  });

  it("expiry days", () => {
    expect(expiresText(1)).toBe("Expires in 1 day");
    expect(expiresText(6)).toBe("Expires in 6 days");
  });

  it("shows only pending, unexpired invitations", () => {
    const invitation = (id: string, status: string, isExpired: boolean) => ({ id, invitee_email: id, status, isExpired, remainingDays: 3 });
    const shown = visibleInvitations([
      invitation("a", "pending", false),
      invitation("b", "pending", true),
      invitation("c", "replaced", false),
      invitation("d", "accepted", false),
      invitation("e", "revoked", false),
    ]);
    expect(shown.map((i) => i.id)).toEqual(["a"]);
  });

  it("result rows: tags and lines", () => {
    const rows = inviteResults({
      results: [{ email: "a@x.co", warning: null }, { email: "b@x.co", warning: "Replaced." }],
      failed: [{ email: "c@x.co", error: "Already a member of this workspace" }, { email: "d@x.co", error: null }],
    });
    expect(rows.map(resultTag)).toEqual(["Sent", "Updated", "Not sent", "Not sent"]);
    expect(rows.map(resultLine)).toEqual(["Invitation sent", "Invitation sent. Replaced.", "Already a member of this workspace", "Invitation failed"]);
  });

  it("invite form errors name the row", () => {
    expect(inviteRowErrors(["ok@x.co", "nope", " "])).toEqual([
      "Email 2: Please enter a valid email address",
      "Email 3: Please enter a valid email address",
    ]);
    expect(inviteRowErrors([])).toEqual(["At least one email is required"]);
  });

  it("a review notice carries the warning after the message", () => {
    expect(reviewNotice({ message: "Invitation sent.", warning: "Replaced." })).toBe("Invitation sent. Replaced.");
    expect(reviewNotice({ message: "Denied.", warning: null })).toBe("Denied.");
  });
});
