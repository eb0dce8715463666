// @vitest-environment jsdom
// The display work behind a channel of 2,000 messages, one in five with a 30-line code
// block whose language is guessed: every text through the display pipeline (as if all
// were drawn; the windowed list draws only those in view), then one more arriving.
import { bench, describe } from "vitest";
import { highlightCodeElement } from "./codeHighlight";
import { messageDisplayHtml } from "./displayHtml";

const COUNT = 2000;
let round = 0;

function codeBlock(seed: number): string {
  const lines = Array.from({ length: 30 }, (_, line) => `  const value${line} = compute(${seed} + ${line}); // step ${line}`);
  return `<pre><code>function block${seed}() {\n${lines.join("\n")}\n  return value0;\n}</code></pre>`;
}

// A new round of texts each time, so no entry of the display cache is reused.
function texts(prefix: string): string[] {
  return Array.from({ length: COUNT }, (_, index) =>
    index % 5 === 0 ? `<p>${prefix} ${index}</p>${codeBlock(index)}` : `<p>${prefix} message ${index} with <strong>some</strong> \`\`words\`\`</p>`,
  );
}

describe("channel of code blocks", () => {
  bench(
    "display 2,000 messages (one in five with a guessed 30-line code block)",
    () => {
      for (const text of texts(`round ${(round += 1)}`)) messageDisplayHtml(text, highlightCodeElement);
    },
    { iterations: 1, warmupIterations: 0, time: 0 },
  );

  bench(
    "display one more message with a code block",
    () => {
      messageDisplayHtml(`<p>one more ${(round += 1)}</p>${codeBlock(round)}`, highlightCodeElement);
    },
    { iterations: 10, warmupIterations: 0, time: 0 },
  );
});
