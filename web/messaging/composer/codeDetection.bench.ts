// What the composer decides for a pasted text of 1 MiB in 20,000 lines before it
// touches the editor: whether it is code and, for code, its language. Three kinds of
// text: a script, prose, and a settings file of "name: value" lines (no semicolons).
import { bench, describe } from "vitest";
import { detectLanguage, looksLikeCode } from "./codeDetection";

const SIZE = 1024 * 1024;
const LINES = 20_000;

/** `LINES` lines made by `line`, each lengthened with dots so the whole text is exactly `SIZE` characters. */
function pasted(line: (index: number) => string): string {
  const lines = Array.from({ length: LINES }, (_, index) => line(index));
  const short = SIZE - lines.join("\n").length;
  if (short < 0) throw new Error(`the generated text is ${-short} characters over ${SIZE}`);
  const each = Math.floor(short / LINES);
  const last = short - each * LINES;
  return lines.map((text, index) => text + ".".repeat(each + (index === LINES - 1 ? last : 0))).join("\n");
}

const script = pasted((i) =>
  i % 20 === 0 ? `export function step${i}(input) {` : i % 20 === 19 ? "}" : `  const value${i} = compute(input, ${i}); // part ${i % 7}`,
);
const prose = pasted((i) => `Line ${i} of the notes: we will ship it on Friday`);
const settings = pasted((i) => (i % 10 === 0 ? `section:` : `  name: value of setting number ${i} in this file`));

const once = { iterations: 5, warmupIterations: 1, time: 0 };

describe("paste detection on 1 MiB in 20,000 lines", () => {
  bench("a script: looks like code, then its language", () => {
    if (!looksLikeCode(script) || detectLanguage(script) !== "javascript") throw new Error("the script was not taken for javascript");
  }, once);

  bench("prose: looks like code (it does not)", () => {
    if (looksLikeCode(prose)) throw new Error("the prose was taken for code");
  }, once);

  bench("a settings file: looks like code, then its language", () => {
    if (looksLikeCode(settings)) detectLanguage(settings);
  }, once);
});
