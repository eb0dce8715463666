import { test, type Page } from "@playwright/test";
import { composer } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";

// Figures for a large task board: how long a board of 20 lists × 100 cards
// takes to show every card, and how long one step of a card dragged into
// another list takes to show the card there. Run by scripts/bench.d/task-board.sh.

test.skip(process.env.CORVANE_BENCH_TASKS !== "1", "run by scripts/bench.d/task-board.sh");

const runs = Number(process.env.CORVANE_BENCH_RUNS ?? 5);
const LISTS = 20;
const CARDS = 100;

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

function report(label: string, values: number[]): void {
  console.log(`task-board: ${label}: median ${median(values).toFixed(1)} ms (runs: ${values.map((v) => v.toFixed(0)).join(", ")})`);
}

/** The big board, made through the service as a user would fill it. */
async function bigBoard(page: Page): Promise<string> {
  return page.evaluate(
    async ({ lists, cards }) => {
      const headers = { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" };
      const post = async (path: string, body: unknown) => {
        const answer = await fetch(`/chat${path}`, { method: "POST", headers, body: JSON.stringify(body) });
        if (!answer.ok) throw new Error(`${path} answered ${answer.status}`);
        return answer.json() as Promise<Record<string, { id: string }>>;
      };
      const { board } = await post("/task-boards", { name: "Benchmark board" });
      for (let l = 0; l < lists; l++) {
        const { list } = await post(`/task-boards/${board!.id}/lists`, { name: `List ${l + 1}` });
        await Promise.all(Array.from({ length: cards }, (_, c) => post(`/task-lists/${list!.id}/cards`, { title: `Card ${l + 1}.${c + 1}` })));
      }
      return board!.id;
    },
    { lists: LISTS, cards: CARDS },
  );
}

test("task board: open 20 × 100 and one cross-list drag step", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  await composer(page, "general").waitFor();
  const boardId = await bigBoard(page);

  const opens: number[] = [];
  const steps: number[] = [];
  for (let run = 0; run < runs; run++) {
    const started = Date.now();
    await page.goto(`/?view=tasks&boardId=${boardId}`);
    await page.waitForFunction((expected) => document.querySelectorAll("[data-card-id]").length >= expected, LISTS * CARDS, { polling: "raf", timeout: 120_000 });
    opens.push(Date.now() - started);

    // One drag step: the first card of list 1 over the middle of list 2's first card.
    const source = page.locator("[data-card-id]").first();
    const target = page.locator("section[data-list-id]").nth(1).locator("[data-card-id]").first();
    const from = (await source.boundingBox())!;
    const to = (await target.boundingBox())!;
    const cardId = await source.getAttribute("data-card-id");
    await page.mouse.move(from.x + from.width / 2, from.y + from.height / 2);
    await page.mouse.down();
    await page.mouse.move(from.x + from.width / 2 + 8, from.y + from.height / 2 + 8, { steps: 2 });
    await page.evaluate((id) => {
      const lists = document.querySelectorAll("section[data-list-id]");
      const second = lists[1]!;
      const timing = { start: 0, end: 0 };
      Object.assign(window, { __dragStep: timing });
      window.addEventListener("pointermove", () => (timing.start ||= performance.now()), { capture: true, once: true });
      const observer = new MutationObserver(() => {
        if (!timing.end && second.querySelector(`[data-card-id="${id}"]`)) {
          timing.end = performance.now();
          observer.disconnect();
        }
      });
      observer.observe(second, { childList: true, subtree: true });
    }, cardId);
    await page.mouse.move(to.x + to.width / 2, to.y + to.height * 0.75);
    await page.waitForFunction(() => (window as unknown as { __dragStep: { end: number } }).__dragStep.end > 0);
    steps.push(await page.evaluate(() => {
      const t = (window as unknown as { __dragStep: { start: number; end: number } }).__dragStep;
      return t.end - t.start;
    }));
    await page.keyboard.press("Escape");
    await page.mouse.up();
  }
  report(`open a board of ${LISTS} lists × ${CARDS} cards until every card shows`, opens);
  report("one drag step into another list until the card shows there", steps);
});
