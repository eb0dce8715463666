import { test, type Page } from "@playwright/test";
import { channelButton, composer } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";

// Figures for message actions in the long "history" channel: hovering items one
// after another and toggling a reaction, each timed from the event to the next
// painted frame, with the number of message items React rendered for it.

const runs = Number(process.env.CORVANE_BENCH_RUNS ?? 5);
const HOVERS = 50;

/**
 * Counts, per React commit, the message items that rendered: the function component
 * right above each element carrying data-message-id, when its props or hook state
 * differ from the previous commit's. Installed before the interface loads.
 */
function countItemRenders(): void {
  const counter = { rendered: 0 };
  Object.assign(window, { __itemRenders: counter });
  type Fiber = {
    tag: number;
    memoizedProps: Record<string, unknown> | null;
    memoizedState: unknown;
    alternate: Fiber | null;
    child: Fiber | null;
    sibling: Fiber | null;
    return: Fiber | null;
  };
  const visit = (fiber: Fiber | null) => {
    for (let node = fiber; node; node = node.sibling) {
      const props = node.memoizedProps;
      if (node.tag === 5 && props && typeof props["data-message-id"] === "string") {
        let owner = node.return;
        while (owner && owner.tag !== 0) owner = owner.return;
        const before = owner?.alternate;
        if (owner && (!before || before.memoizedProps !== owner.memoizedProps || before.memoizedState !== owner.memoizedState)) {
          counter.rendered += 1;
        }
        continue;
      }
      visit(node.child);
    }
  };
  const hook = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => visit(root.current.child),
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    checkDCE: () => {},
  };
  Object.assign(window, { __REACT_DEVTOOLS_GLOBAL_HOOK__: hook });
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle]! : (sorted[middle - 1]! + sorted[middle]!) / 2;
}

async function renders(page: Page): Promise<number> {
  return page.evaluate(() => (window as unknown as { __itemRenders: { rendered: number } }).__itemRenders.rendered);
}

/** Dispatches a pointer move onto the item and answers the ms until the next painted frame. */
async function timeHover(page: Page, index: number): Promise<number> {
  return page.evaluate(
    (i) =>
      new Promise<number>((resolve, reject) => {
        const items = [...document.querySelectorAll<HTMLElement>("[data-message-id]")].filter((item) => !item.dataset.messageId?.startsWith("temp-"));
        const item = items[items.length - 1 - (i % items.length)];
        if (!item) return reject(new Error("no message items"));
        const start = performance.now();
        const previous = document.querySelector<HTMLElement>("[data-bench-hovered]");
        if (previous) {
          previous.removeAttribute("data-bench-hovered");
          previous.dispatchEvent(new MouseEvent("mouseout", { bubbles: true, relatedTarget: item }));
        }
        item.dataset.benchHovered = "true";
        item.dispatchEvent(new MouseEvent("mouseover", { bubbles: true, relatedTarget: previous }));
        requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
      }),
    index,
  );
}

async function timeReaction(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve, reject) => {
        const hovered = document.querySelector<HTMLElement>("[data-bench-hovered]");
        const button = hovered?.querySelector<HTMLButtonElement>('button[title="React 👍"]');
        if (!hovered || !button) return reject(new Error("no reaction button on the hovered item"));
        const before = hovered.querySelectorAll('[data-testid="reaction-chips"] button').length;
        const start = performance.now();
        button.click();
        const check = () => {
          const now = hovered.querySelectorAll('[data-testid="reaction-chips"] button').length;
          if (now !== before) requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now() - start)));
          else if (performance.now() - start > 10_000) reject(new Error("the reaction did not show"));
          else requestAnimationFrame(check);
        };
        requestAnimationFrame(check);
      }),
  );
}

test("message actions in the channel with 5,000 messages", async ({ browser }) => {
  const context = await browser.newContext();
  await context.addInitScript(countItemRenders);
  const page = await context.newPage();
  await openWorkspace(page, demo.ada, "Demo Co");
  await composer(page, "general").waitFor();
  await channelButton(page, "history").click();
  await composer(page, "history").waitFor();
  await page.waitForSelector("[data-message-id]");

  const hoverTimes: number[] = [];
  const hoverRenders: number[] = [];
  const reactionTimes: number[] = [];
  const reactionRenders: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const before = await renders(page);
    for (let i = 0; i < HOVERS; i += 1) hoverTimes.push(await timeHover(page, i));
    hoverRenders.push((await renders(page)) - before);
    const beforeReaction = await renders(page);
    reactionTimes.push(await timeReaction(page));
    reactionRenders.push((await renders(page)) - beforeReaction);
  }
  const rows = await page.evaluate(() => document.querySelectorAll("[data-message-id]").length);
  console.log(`message-actions: message rows in the document: ${rows}`);
  console.log(`message-actions: hover one item (event to painted): median ${median(hoverTimes).toFixed(1)} ms over ${hoverTimes.length} hovers`);
  console.log(`message-actions: items rendered per ${HOVERS} hovers: median ${median(hoverRenders)} (runs: ${hoverRenders.join(", ")})`);
  console.log(`message-actions: toggle a reaction (click to chip painted): median ${median(reactionTimes).toFixed(1)} ms (runs: ${reactionTimes.map((t) => t.toFixed(0)).join(", ")})`);
  console.log(`message-actions: items rendered per reaction toggle: median ${median(reactionRenders)} (runs: ${reactionRenders.join(", ")})`);
  await context.close();
});
