import { describe, expect, it } from "vitest";
import type { InvitationDetails } from "../../api/invitations";
import { asksToOpenInvited, inviteHeading, inviteKind, lockedEmail, usesInviteLogin } from "./inviteLogin";

const base: InvitationDetails = {
  valid: true,
  reason: null,
  email: "ivy@org.test",
  organizationName: "Orbit Labs",
  organizationId: "org-1",
  inviterName: "Grace Hopper",
  userExists: true,
  alreadyMember: false,
  acceptedAt: null,
  replacedByNewerInvitation: false,
  replacementToken: null,
};

describe("inviteKind", () => {
  it.each([
    ["no answer", null, "none", "Welcome back"],
    ["a new invitation", base, "new", "Sign in to accept"],
    ["already a member", { ...base, alreadyMember: true }, "held", "Sign in to continue"],
    ["held but unnamed", { ...base, alreadyMember: true, organizationName: null }, "new", "Sign in to accept"],
    ["already used by an account", { ...base, valid: false, reason: "already_used" }, "used", "Sign in to continue"],
    ["already used, no account", { ...base, valid: false, reason: "already_used", userExists: false }, "none", "Welcome back"],
    ["expired", { ...base, valid: false, reason: "expired" }, "none", "Welcome back"],
  ] as const)("%s", (_name, details, kind, heading) => {
    expect(inviteKind(details)).toBe(kind);
    expect(inviteHeading(kind)[0]).toBe(heading);
  });
});

it("joins with the invitation only for one not yet held or used", () => {
  expect(usesInviteLogin("t", "new")).toBe(true);
  expect(usesInviteLogin("t", "none")).toBe(true);
  expect(usesInviteLogin("t", "held")).toBe(false);
  expect(usesInviteLogin("t", "used")).toBe(false);
  expect(usesInviteLogin(null, "new")).toBe(false);
});

it("locks the e-mail to the invitation's, else the address parameter", () => {
  expect(lockedEmail("t", base, "other@org.test")).toBe("ivy@org.test");
  expect(lockedEmail("t", null, "other@org.test")).toBe("other@org.test");
  expect(lockedEmail("t", null, "")).toBeNull();
  expect(lockedEmail(null, base, "x@org.test")).toBeNull();
});

it("asks before opening another workspace than the invited one", () => {
  expect(asksToOpenInvited("held", base, "org-2")).toBe(true);
  expect(asksToOpenInvited("held", base, null)).toBe(true);
  expect(asksToOpenInvited("held", base, "org-1")).toBe(false);
  expect(asksToOpenInvited("new", base, "org-2")).toBe(false);
});
