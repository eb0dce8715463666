import { describe, expect, it } from "vitest";
import { nameErrors, passwordChecks, profileInitials } from "./profileRules";

describe("name errors", () => {
  it.each([
    ["both empty", "", "", { firstName: "First name is required", lastName: "Last name is required" }],
    ["last empty", "Ada", "", { lastName: "Last name is required" }],
    ["only spaces", "   ", "Lovelace", { firstName: "First name cannot be empty" }],
    ["tab and spaces", "Ada", " \t ", { lastName: "Last name cannot be empty" }],
    ["valid, with spaces around", " Ada ", "Lovelace", {}],
  ])("%s", (_name, first, last, expected) => {
    expect(nameErrors(first, last)).toEqual(expected);
  });
});

describe("password checks", () => {
  it.each([
    ["5 characters never enable", "old", "12345", "12345", { valid: false, match: true, canSubmit: false }],
    ["6 characters with a match enable", "old", "123456", "123456", { valid: true, match: true, canSubmit: true }],
    ["6 characters without the confirmation", "old", "123456", "", { valid: true, match: false, canSubmit: false }],
    ["a different confirmation", "old", "123456", "123457", { valid: true, match: false, canSubmit: false }],
    ["no current password", "", "123456", "123456", { valid: true, match: true, canSubmit: false }],
  ])("%s", (_name, current, next, confirmation, expected) => {
    expect(passwordChecks(current, next, confirmation)).toEqual(expected);
  });
});

it("initials come from the first and the last name", () => {
  expect(profileInitials("ada", "Lovelace")).toBe("AL");
  expect(profileInitials("Émile", "")).toBe("É");
});
