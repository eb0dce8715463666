import { describe, expect, it } from "vitest";
import { createChannelSchema, newChannelRequest } from "./createChannelForm";

describe("the create-channel form", () => {
  it.each([
    ["a blank name sends nothing", { name: "   ", description: "x", visibility: "public" as const }, null],
    [
      "the name trimmed and nothing else changed, a blank description as null",
      { name: "  Team Plans ", description: "  ", visibility: "public" as const },
      { name: "Team Plans", description: null, isPublic: true, orgId: "org-1" },
    ],
    [
      "a private channel with a trimmed description",
      { name: "design", description: " Screens ", visibility: "private" as const },
      { name: "design", description: "Screens", isPublic: false, orgId: "org-1" },
    ],
  ])("%s", (_name, form, expected) => {
    expect(newChannelRequest(form, "org-1")).toEqual(expected);
  });

  it.each([
    ["a 50-character name", "n".repeat(50), "", true],
    ["a 51-character name", "n".repeat(51), "", false],
    ["a 200-character description", "n", "d".repeat(200), true],
    ["a 201-character description", "n", "d".repeat(201), false],
  ])("accepts %s: %s", (_name, name, description, valid) => {
    expect(createChannelSchema.safeParse({ name, description, visibility: "public" }).success).toBe(valid);
  });
});
