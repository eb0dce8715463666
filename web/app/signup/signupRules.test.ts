import { describe, expect, it } from "vitest";
import {
  emailError,
  isFreeMail,
  nameError,
  orgNameError,
  passwordStrength,
  previousStep,
  nextStep,
  signupFlow,
  stepIndicator,
  workspaceSlug,
  FREE_MAIL_DOMAINS,
} from "./signupRules";

describe("validation", () => {
  it.each([
    ["a", "Name must be at least 2 characters"],
    [" a ", "Name must be at least 2 characters"],
    ["Al", null],
  ])("name %j", (name, expected) => expect(nameError(name)).toBe(expected));

  it.each([
    ["a", "Organization name must be at least 2 characters"],
    ["ab", null],
    ["x".repeat(50), null],
    [`  ${"x".repeat(50)}  `, null],
    ["x".repeat(51), "Organization name must be less than 50 characters"],
  ])("organization name %#", (name, expected) => expect(orgNameError(name)).toBe(expected));

  it.each([
    ["", "Email is required"],
    ["   ", "Email is required"],
    ["ada@demo.test", null],
    [" ada@demo.test ", null],
    ["ada@demo", "Please enter a valid email address"],
    ["ada@@demo.test", "Please enter a valid email address"],
    ["a da@demo.test", "Please enter a valid email address"],
    ["ada@.test", "Please enter a valid email address"],
    ["ada@demo.", "Please enter a valid email address"],
  ])("email %j", (email, expected) => expect(emailError(email)).toBe(expected));

  it.each([
    ["Acme Inc", "acme-inc"],
    ["  Über -- Co!! ", "ber-co"],
    ["--Orbit__Labs--", "orbit-labs"],
    ["!!!", ""],
  ])("slug of %j", (name, slug) => expect(workspaceSlug(name)).toBe(slug));
});

describe("passwordStrength", () => {
  it.each([
    ["", 0, "Very weak"],
    ["abcdef", 0, "Very weak"],
    ["abcdefgh", 1, "Weak"],
    ["Abcdefgh", 2, "Fair"],
    ["Abcdefg1", 3, "Good"],
    ["Abcdef1!", 4, "Strong"],
    ["a1!", 2, "Fair"],
  ])("%j scores %i", (password, score, label) => {
    expect(passwordStrength(password)).toMatchObject({ score, label });
  });

  it("gives the empty password its own advice", () => {
    expect(passwordStrength("").feedback).toBe("Use at least 8 characters with a mix of cases, numbers, and symbols.");
    expect(passwordStrength("abcdef").feedback).toBe("Add length and more variety so this is harder to guess.");
  });
});

describe("free mail", () => {
  it("knows 19 domains and compares in lower case", () => {
    expect(new Set(FREE_MAIL_DOMAINS).size).toBe(19);
    expect(isFreeMail("someone@GMAIL.com")).toBe(true);
    expect(isFreeMail("someone@acme.test")).toBe(false);
  });
});

describe("steps per flow", () => {
  it.each([
    [false, null, "new-workspace"],
    [true, null, "invitation"],
    [true, "acceptInvite", "accept-invite"],
    [false, "acceptInvite", "new-workspace"],
  ] as const)("invitation %s, flow %s", (hasInvitation, flow, expected) => {
    expect(signupFlow(hasInvitation, flow)).toBe(expected);
  });

  it.each([
    ["new-workspace", 2, 3, 1],
    ["invitation", 2, 4, 1],
    ["invitation", 4, 5, 2],
    ["accept-invite", 2, null, 1],
    ["new-workspace", 5, null, 4],
  ] as const)("%s from step %i", (flow, step, next, back) => {
    expect(nextStep(flow, step)).toBe(next);
    expect(previousStep(flow, step)).toBe(back);
  });

  it("fills the bar by position within the flow", () => {
    expect(stepIndicator("invitation", 4)).toEqual({
      labels: ["Email", "Profile", "Survey", "Invite"],
      states: ["done", "done", "current", "upcoming"],
      progress: 2 / 3,
    });
    expect(stepIndicator("new-workspace", 1).progress).toBe(0);
    expect(stepIndicator("accept-invite", 2).progress).toBe(1);
  });
});
