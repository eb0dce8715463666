import { describe, expect, it } from "vitest";
import { detectLanguage, looksLikeCode } from "./codeDetection";

describe("looksLikeCode", () => {
  // Each row pairs one test with a second signal ("x;" adds the punctuation test) or stands alone.
  it.each([
    ["a script declaration with punctuation", "const x = 1;", true],
    ["a python definition with a colon block", "def run():\n    pass", true],
    ["a java declaration", "public void run() {}", true],
    ["punctuation alone", "Call me (maybe) later", false],
    ["an indented line in a long snippet with one other test", "steps\n  one\n  two => three", true],
    ["an arrow with braces", "x => { y }", true],
    ["an HTML tag with punctuation", "<div>hi</div>;", true],
    ["a C include with a bracket", "#include <stdio.h>", true],
    ["a SCSS variable with a semicolon", "$main-color: red;", true],
    ["a sentence with one pair of parentheses", "We met (briefly) yesterday and talked.", false],
    ["more than two lines with an indented one", "a list\n  first\n  second", true],
    ["two lines with an indented one stay text", "note\n  aside", false],
    ["plain prose", "Lunch at noon?", false],
  ])("%s", (_case, text, expected) => {
    expect(looksLikeCode(text)).toBe(expected);
  });

  it("a three-line indented snippet with an arrow is code", () => {
    expect(looksLikeCode("items.map(item =>\n  item.id\n)")).toBe(true);
  });
});

describe("detectLanguage", () => {
  it.each([
    ["typescript by annotation", "const count: number = 1;", "typescript"],
    ["typescript by interface", "export interface User {\n  id: string\n}", "typescript"],
    ["javascript", "const add = (a, b) => a + b;", "javascript"],
    ["python by keyword", "def greet(name):\n    return name", "python"],
    ["python by an indented block", "for x in y:\n    print(x)", "python"],
    ["html", "<div class=\"a\">\n  <span>hi</span>\n</div>", "html"],
    ["css by declaration", "  color: red;", "css"],
    ["a declaration ends on its own line", "title: Notes\nbody: text\n  more;", null],
    ["css by selector", ".button {\n}", "css"],
    ["java", "public class Main {\n}", "java"],
    ["json", '{\n  "name": "corvane",\n  "ok": true\n}', "json"],
    ["a javascript object is not json", "{\n  name: 'corvane'\n}", null],
    ["nothing known", "SELECT * FROM t", null],
  ])("%s", (_case, text, expected) => {
    expect(detectLanguage(text)).toBe(expected);
  });

  it("the first rule wins: a script line makes an HTML string javascript", () => {
    expect(detectLanguage("const html = '<b>x</b>';")).toBe("javascript");
  });
});
