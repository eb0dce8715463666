import { describe, expect, it } from "vitest";
import { classifySignupFailure, invitationReasonMessage, isInvitationFailure } from "./invitationReasons";

describe("invitationReasonMessage", () => {
  it("counts an absent reason as a server error and has nothing for unknown ones", () => {
    expect(invitationReasonMessage(null)).toBe("We could not validate this invitation right now. Please try again in a moment.");
    expect(invitationReasonMessage("missing_token")).toBe(invitationReasonMessage("not_found"));
    expect(invitationReasonMessage("something_else")).toBeNull();
  });

  it("treats the reason texts, but not the server error, as invitation failures", () => {
    expect(isInvitationFailure(invitationReasonMessage("expired"))).toBe(true);
    expect(isInvitationFailure("Invalid invitation token")).toBe(true);
    expect(isInvitationFailure(invitationReasonMessage(null))).toBe(false);
    expect(isInvitationFailure("Signup failed")).toBe(false);
  });
});

describe("classifySignupFailure", () => {
  const expired = invitationReasonMessage("expired");
  it.each([
    [{ error: "Taken", code: "organization_name_taken", next: null, invitationFlow: false }, { kind: "name-taken", error: "Taken", hint: "Taken" }],
    [{ error: null, code: "organization_name_taken", next: null, invitationFlow: true }, { kind: "error", message: "Signup failed" }],
    [{ error: null, code: null, next: "login", invitationFlow: true }, { kind: "login", message: "Sign in to continue joining this workspace." }],
    [{ error: "Exists", code: null, next: "login", invitationFlow: false }, { kind: "error", message: "Exists" }],
    [{ error: expired, code: null, next: null, invitationFlow: true }, { kind: "invitation-unavailable", message: expired }],
    [{ error: expired, code: null, next: null, invitationFlow: false }, { kind: "error", message: expired }],
  ])("%#", (input, expected) => expect(classifySignupFailure(input)).toEqual(expected));
});
