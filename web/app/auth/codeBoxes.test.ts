import { describe, expect, it } from "vitest";
import { backspaceCode, codeComplete, emptyCode, enterCode } from "./codeBoxes";

const code = (text: string) => text.split("").map((c) => (c === "_" ? "" : c));

describe("enterCode", () => {
  it.each([
    ["a digit moves on", "______", 0, "7", "7_____", 1],
    ["letters are refused", "______", 2, "x", "______", 2],
    ["six pasted digits fill all and focus the sixth", "______", 0, "123456", "123456", 5],
    ["a paste fills from the current box", "9_____", 2, "12 34", "9_1234", 5],
    ["at most six boxes", "______", 3, "123456", "___123", 5],
    ["a short paste focuses the box after it", "______", 1, "12", "_12___", 3],
    ["the last box keeps the focus", "12345_", 5, "6", "123456", 5],
    ["clearing a box", "123___", 2, "", "12____", 2],
  ])("%s", (_name, before, index, text, after, focus) => {
    expect(enterCode(code(before), index, text)).toEqual({ digits: code(after), focus });
  });
});

describe("backspaceCode", () => {
  it("moves back only from an empty box", () => {
    expect(backspaceCode(code("12____"), 2)).toEqual({ digits: code("12____"), focus: 1 });
    expect(backspaceCode(code("123___"), 2)).toBeNull();
    expect(backspaceCode(emptyCode(), 0)).toBeNull();
  });
});

it("is complete with six digits only", () => {
  expect(codeComplete(code("123456"))).toBe(true);
  expect(codeComplete(code("12345_"))).toBe(false);
});
