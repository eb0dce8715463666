import { test, type Page } from "@playwright/test";
import { channelId, composer } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";
import { reportMs } from "./benchFigures";

// Figures for pasting a text of 1 MiB in 20,000 lines into the channel composer:
// from the paste event to the editor showing the text, painted. A script goes in
// as one highlighted code block; prose goes in as the editor's own paragraphs.
// Run by scripts/bench.d/composer-paste.sh.

test.skip(process.env.CORVANE_BENCH_COMPOSER_PASTE !== "1", "run by scripts/bench.d/composer-paste.sh");

const runs = Number(process.env.CORVANE_BENCH_RUNS ?? 5);
// A paste still not shown by then counts as a freeze: the page is dropped, not waited for.
const CAP_MS = 60_000;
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

const texts = {
  script: pasted((i) =>
    i % 20 === 0 ? `export function step${i}(input) {` : i % 20 === 19 ? "}" : `  const value${i} = compute(input, ${i}); // part ${i % 7}`,
  ),
  prose: pasted((i) => `Line ${i} of the notes: we will ship it on Friday`),
};

/**
 * Pastes `text` into the composer as the clipboard would hand it over and answers the
 * ms until the editor's last block holds the text's last line and a frame was painted.
 */
async function timePaste(page: Page, label: string, text: string): Promise<number> {
  return page.evaluate(
    ({ name, pastedText, marker }) =>
      new Promise<number>((resolve, reject) => {
        const editor = document.querySelector<HTMLElement>(`[role="textbox"][aria-label="${name}"]`);
        if (!editor) return reject(new Error(`no editor labelled ${name}`));
        editor.focus();
        const data = new DataTransfer();
        data.setData("text/plain", pastedText);
        const start = performance.now();
        editor.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
        // The last two blocks: a code block may be followed by an empty paragraph.
        const check = () => {
          if ([...editor.children].slice(-2).some((block) => block.textContent?.includes(marker))) {
            requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
          } else requestAnimationFrame(check);
        };
        check();
      }),
    { name: label, pastedText: text, marker: `${LINES - 1}` },
  );
}

async function blocksIn(page: Page, label: string): Promise<{ code: number; paragraphs: number; language: string | null }> {
  return page.evaluate((name) => {
    const editor = document.querySelector(`[role="textbox"][aria-label="${name}"]`);
    const code = editor?.querySelector("pre code");
    return {
      code: editor?.querySelectorAll("pre").length ?? 0,
      paragraphs: editor?.querySelectorAll("p").length ?? 0,
      language: code ? [...code.classList].find((name) => name.startsWith("language-")) ?? null : null,
    };
  }, label);
}

test("pasting 1 MiB in 20,000 lines into the composer", async ({ browser }) => {
  const context = await browser.newContext();
  const signedIn = await context.newPage();
  await openWorkspace(signedIn, demo.ada, "Demo Co");
  await composer(signedIn, "general").waitFor();
  const general = await channelId(signedIn, "general");
  await signedIn.close();
  const label = "Message #general";

  for (const [kind, text] of Object.entries(texts)) {
    const times: number[] = [];
    let shown = { code: 0, paragraphs: 0, language: null as string | null };
    for (let run = 0; run < runs; run += 1) {
      // A fresh document each run: the composer holds its draft for the life of the frame.
      const page = await context.newPage();
      await page.goto(`/?channelId=${general}`);
      await page.locator(`[role="textbox"][aria-label="${label}"][contenteditable="true"]`).waitFor();
      const pasting = timePaste(page, label, text);
      pasting.catch(() => {}); // once the page is dropped, its pending answer fails unheard
      const time = await Promise.race([pasting, new Promise<null>((resolve) => setTimeout(() => resolve(null), CAP_MS))]);
      if (time === null) {
        console.log(`composer-paste: paste the ${kind}: not shown after ${CAP_MS / 1000} s, the page still busy; remaining runs skipped`);
        await page.close({ runBeforeUnload: false });
        break;
      }
      times.push(time);
      shown = await blocksIn(page, label);
      await page.close();
    }
    if (times.length === 0) continue;
    console.log(
      `composer-paste: ${kind} of ${text.length} characters in ${text.split("\n").length} lines shows as ${shown.code} code block(s)` +
        ` (${shown.language ?? "no language class"}) and ${shown.paragraphs} paragraph(s)`,
    );
    reportMs("composer-paste", `paste the ${kind} (paste event to painted)`, times);
  }
  await context.close();
});
