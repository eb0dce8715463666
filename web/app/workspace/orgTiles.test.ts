import { describe, expect, it } from "vitest";
import { repairLine, roleLabel } from "../chooser/chooserLogic";
import { colourHash } from "../ui/colourHash";
import { initialsOf, orgMenuLetter, orgTileColor } from "./orgTiles";

describe("initialsOf", () => {
  it.each([
    ["acme corp", "AC"],
    ["Zeta", "ZE"],
    ["  big   blue  sky ", "BB"],
    ["x", "X"],
    ["", ""],
  ])("%j -> %j", (name, initials) => {
    expect(initialsOf(name)).toBe(initials);
  });
});

describe("orgTileColor", () => {
  it("takes the palette entry of the position modulo 5", () => {
    expect([0, 1, 2, 3, 4, 5].map((position) => orgTileColor(position))).toEqual([
      "#040404",
      "#5c5c5c",
      "#3d5cc4",
      "#1e9e63",
      "#f6641f",
      "#040404",
    ]);
  });

  it("hashes the id, else the name, else a fixed word when no position is known", () => {
    expect(colourHash("abc")).toBe(96354);
    expect(colourHash("a".repeat(20))).toBeLessThan(2 ** 32);
    expect(orgTileColor(null, "abc")).toBe(["#040404", "#5c5c5c", "#3d5cc4", "#1e9e63", "#f6641f"][96354 % 5]);
    expect(orgTileColor(null, null, "abc")).toBe(orgTileColor(null, "abc"));
    expect(orgTileColor(null)).toBe(orgTileColor(null, null, "organization"));
  });
});

describe("orgMenuLetter", () => {
  it.each([
    ["acme", "A"],
    ["zeta corp", "Z"],
    ["", "A"],
  ])("%j -> %j", (name, letter) => {
    expect(orgMenuLetter(name)).toBe(letter);
  });
});

describe("workspace chooser texts", () => {
  it.each([
    [[], null],
    [[{ id: "1", name: "Beta" }], "Beta is still being prepared."],
    [[{ id: "1", name: "Beta" }, { id: "2", name: "Gamma" }], "2 workspaces are still being prepared."],
  ])("repair line for %j", (orgs, line) => {
    expect(repairLine(orgs)).toBe(line);
  });

  it.each([
    ["owner", "Owner"],
    ["admin", "Admin"],
    ["member", "Member"],
    [null, "Member"],
    ["guest", "Member"],
  ])("role %s -> %s", (role, label) => {
    expect(roleLabel(role)).toBe(label);
  });
});
