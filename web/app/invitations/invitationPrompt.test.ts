import { describe, expect, it } from "vitest";
import type { InvitationDetails } from "../../api/invitations";
import { decideArrival, joinPrompt } from "./invitationPrompt";
import { recoveryNotice, roleLabel, screenFocus } from "./invitationScreenRules";

const valid: InvitationDetails = {
  valid: true,
  reason: null,
  email: "ada@demo.test",
  organizationName: "Orbit Labs",
  organizationId: "orbit",
  inviterName: "Grace Hopper",
  userExists: true,
  alreadyMember: false,
  acceptedAt: null,
  replacedByNewerInvitation: false,
  replacementToken: null,
};

const decide = (details: InvitationDetails | null, activeOrgId = "demo") =>
  decideArrival({ token: "t", details, userEmail: "Ada@demo.test", activeOrgId, formatDate: () => "Jan 2, 2026" });

describe("decideArrival", () => {
  it.each([
    ["validation failed", null, "Invitation Unavailable", null, "Dismiss"],
    ["replaced", { ...valid, valid: false, reason: "replaced_by_newer", replacementToken: "r" }, "Use the newer invite?", "use_replacement", "Use Newer Invite"],
    ["expired", { ...valid, valid: false, reason: "expired" }, "Invitation Unavailable", null, "Dismiss"],
    ["another e-mail", { ...valid, email: "grace@demo.test" }, "Wrong Account for Invitation", "sign_out", "Sign Out and Continue"],
    ["member of the active one", { ...valid, alreadyMember: true, organizationId: "demo", acceptedAt: 1 }, "You're already in Orbit Labs", null, "Continue"],
    ["member elsewhere", { ...valid, alreadyMember: true }, "Open Orbit Labs?", "switch_org", "Open Workspace"],
    ["member, organization unknown", { ...valid, alreadyMember: true, organizationId: null, organizationName: null }, "Open this workspace?", null, "Continue"],
  ] as const)("%s", (_name, details, title, action, confirm) => {
    const decision = decide(details);
    expect(decision.kind).toBe("prompt");
    if (decision.kind !== "prompt") return;
    expect(decision.prompt).toMatchObject({ title, action, confirmLabel: confirm, actionable: action !== null });
  });

  it("accepts a new invitation for the signed-in e-mail without asking", () => {
    expect(decide(valid)).toEqual({ kind: "accept" });
  });

  it("names the join date when known", () => {
    const decision = decide({ ...valid, alreadyMember: true, organizationId: "demo", acceptedAt: 5 });
    expect(decision.kind === "prompt" && decision.prompt.description).toBe("You already joined Orbit Labs on Jan 2, 2026.");
  });

  it("asks to join only after accepting failed", () => {
    expect(joinPrompt("t", { ...valid, inviterName: null })).toMatchObject({
      description: "A team member invited you to join Orbit Labs. Confirm to accept the invitation.",
      action: "accept",
    });
  });
});

describe("no-workspace screen", () => {
  it.each([
    ["signup", "Nia Co", "Workspace created, setup still running", "Nia Co was created"],
    ["signup", null, "Workspace created, setup still running", "Your workspace was created"],
    ["create-org", "X", "Organization created, setup still running", "X was created"],
    ["create-org", null, "Organization created, setup still running", "Your organization was created"],
  ])("notice for %s / %s", (source, name, title, start) => {
    const notice = recoveryNotice(source, name);
    expect(notice?.title).toBe(title);
    expect(notice?.description.startsWith(start)).toBe(true);
  });

  it("chooses its focus and role labels", () => {
    expect(recoveryNotice(null, "X")).toBeNull();
    expect(screenFocus("no-workspaces", null)).toBe("choose");
    expect(screenFocus("no-workspaces", recoveryNotice("signup", null))).toBe("repair");
    expect(screenFocus("pending-invitations", null)).toBe("pending");
    expect(["owner", "admin", "billing"].map(roleLabel)).toEqual(["Owner", "Admin", "Member"]);
  });
});
