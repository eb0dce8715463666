import { describe, expect, it } from "vitest";
import { buildUrl, type UrlPart } from "./buildUrl";

describe("buildUrl", () => {
  it.each<[string, string, UrlPart[], string]>([
    ["joins trimmed segments under the base path", "https://x.test/api/", ["/channels/", "a b"], "https://x.test/api/channels/a%20b"],
    ["does not double-encode", "https://x.test", ["files", "a%20b"], "https://x.test/files/a%20b"],
    ["turns an encoded slash into a path step", "https://x.test", ["a%2Fb"], "https://x.test/a/b"],
    ["collapses absent and empty segments", "https://x.test/api", [null, "", "  ", undefined, "me"], "https://x.test/api/me"],
    ["keeps the base path alone without segments", "https://x.test/api/", [], "https://x.test/api"],
    ["leaves a stray percent sign encoded", "https://x.test", ["100%"], "https://x.test/100%25"],
    ["encodes reserved characters", "https://x.test", ["a?b#c"], "https://x.test/a%3Fb%23c"],
    ["splits inner slashes and drops empty pieces", "https://x.test", ["a//b/"], "https://x.test/a/b"],
    [
      "adds query keys after an existing query, skipping absent values",
      "https://x.test/api?v=1",
      ["list", { query: { limit: 50, before: null, cursor: undefined, q: "a b&c" } }],
      "https://x.test/api/list?v=1&limit=50&q=a+b%26c",
    ],
    ["adds a fragment with or without #", "https://x.test", ["p", { hash: "top" }], "https://x.test/p#top"],
    ["keeps a given # once", "https://x.test", ["p", { hash: "#top" }], "https://x.test/p#top"],
    ["keeps empty segments with allowEmpty", "https://x.test", ["a", "", "b", { allowEmpty: true }], "https://x.test/a//b"],
    ["uses segments as they are without encode", "https://x.test", ["a%2Fb", { encode: false }], "https://x.test/a%2Fb"],
    ["trims the base", "  https://x.test/api  ", ["x"], "https://x.test/api/x"],
  ])("%s", (_name, base, parts, expected) => {
    expect(buildUrl(base, ...parts)).toBe(expected);
  });

  it.each<[string, unknown, unknown[], string]>([
    ["empty base", "", [], "Base URL must be a non-empty string"],
    ["non-text base", 42, [], "Base URL must be a non-empty string"],
    ["blank base", "   ", [], "Base URL cannot be empty or whitespace"],
    ["relative base", " /api ", [], "Invalid base URL: /api"],
    ["numeric segment", "https://x.test", [7], "Path segment must be a string, got number"],
    ["list segment before options", "https://x.test", [["a"], {}], "Path segment must be a string, got object"],
  ])("rejects %s", (_name, base, parts, message) => {
    expect(() => (buildUrl as (...args: unknown[]) => string)(base, ...parts)).toThrow(new Error(message));
  });
});
