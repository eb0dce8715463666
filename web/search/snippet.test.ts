import { describe, expect, it } from "vitest";
import type { MatchRange } from "../api/chat/search";
import { snippetParts } from "./snippet";

const marked = (text: string, ranges: MatchRange[]) =>
  snippetParts(text, ranges)
    .map((part) => (part.match ? `[${part.text}]` : part.text))
    .join("");

describe("snippet highlighting", () => {
  it.each<[string, string, MatchRange[], string]>([
    ["no ranges", "plain text", [], "plain text"],
    ["ranges in any order", "budget review next week", [[14, 18], [0, 6]], "[budget] review [next] week"],
    ["overlapping and touching ranges merged", "deploy deployed", [[0, 4], [2, 6], [6, 7]], "[deploy ]deployed"],
    ["ends past the text clipped, empty and inverted ranges dropped", "short", [[3, 99], [2, 2], [4, 1]], "sho[rt]"],
    ["a range that covers everything", "<b>not markup</b>", [[0, 17]], "[<b>not markup</b>]"],
    ["an empty snippet", "", [[0, 3]], ""],
  ])("%s", (_case, text, ranges, expected) => {
    expect(marked(text, ranges)).toBe(expected);
  });
});
