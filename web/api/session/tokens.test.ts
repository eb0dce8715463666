import { describe, expect, it } from "vitest";
import { makeToken } from "../../test/tokens";
import { decodeTokenClaims, isTokenUsable, tokenOrgId } from "./tokens";

const NOW_MS = 1_700_000_000_500;
const NOW_S = 1_700_000_000;

describe("decodeTokenClaims", () => {
  it("reads base64url claims that need padding and url-safe characters", () => {
    const claims = { sub: "u-1", note: "??>>~~" };
    expect(decodeTokenClaims(makeToken(claims))).toEqual(claims);
  });

  it.each([
    ["empty", ""],
    ["one part", "abc"],
    ["bad base64", "a.!!!.c"],
    ["not JSON", `a.${Buffer.from("not json").toString("base64url")}.c`],
    ["JSON that is not a record", `a.${Buffer.from("42").toString("base64url")}.c`],
  ])("answers none for %s", (_name, token) => {
    expect(decodeTokenClaims(token)).toBeNull();
  });
});

describe("isTokenUsable", () => {
  it.each<[string, string, boolean]>([
    ["sub and future exp", makeToken({ sub: "u", exp: NOW_S + 1 }), true],
    ["exp equal to the current second", makeToken({ sub: "u", exp: NOW_S }), false],
    ["past exp", makeToken({ sub: "u", exp: NOW_S - 10 }), false],
    ["no exp", makeToken({ sub: "u" }), true],
    ["non-numeric exp is ignored", makeToken({ sub: "u", exp: "soon" }), true],
    ["userId when sub is absent", makeToken({ userId: "u" }), true],
    ["blank sub with userId absent", makeToken({ sub: "  " }), false],
    ["blank sub even with a userId", makeToken({ sub: "", userId: "u" }), false],
    ["numeric subject", makeToken({ sub: 12 }), false],
    ["no subject", makeToken({ orgId: "o" }), false],
    ["bad base64", "a.%%%.b", false],
  ])("%s", (_name, token, usable) => {
    expect(isTokenUsable(token, NOW_MS)).toBe(usable);
  });
});

describe("tokenOrgId", () => {
  it.each<[string, string, string | null]>([
    ["present", makeToken({ sub: "u", orgId: "org-1" }), "org-1"],
    ["kept untrimmed", makeToken({ sub: "u", orgId: " org-1 " }), " org-1 "],
    ["blank", makeToken({ sub: "u", orgId: "  " }), null],
    ["absent", makeToken({ sub: "u" }), null],
    ["not text", makeToken({ sub: "u", orgId: 5 }), null],
  ])("%s", (_name, token, orgId) => {
    expect(tokenOrgId(token)).toBe(orgId);
  });
});
