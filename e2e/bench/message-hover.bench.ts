import { test, type Page } from "@playwright/test";
import { channelId, composer } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";
import { median, reportMs, serveWholeHistory, wholeHistory } from "./benchFigures";

// Figures for message actions in the long "history" channel, all of its 5,000
// messages in the list: 50 hovers over the items in view and one reaction toggle
// per run, each timed from the event to the next painted frame, with the number of
// message items React rendered for it. Run by scripts/bench.d/message-hover.sh.

test.skip(process.env.CORVANE_BENCH_MESSAGE_HOVER !== "1", "run by scripts/bench.d/message-hover.sh");

const runs = Number(process.env.CORVANE_BENCH_RUNS ?? 5);
const HOVERS = 50;

/**
 * Counts, per React commit, the message items that rendered: the function component
 * right above each element carrying data-message-id, when it did work in this commit.
 * Subtrees React left untouched (a child list shared with the previous tree) are not
 * entered, since their fibers still carry the flags of an earlier render. Installed
 * before the interface loads, through the hook React reports its commits to.
 */
function countItemRenders(): void {
  const PERFORMED_WORK = 1;
  const FUNCTION_COMPONENT = 0;
  const HOST_ELEMENT = 5;
  const counter = { rendered: 0, commits: 0 };
  Object.assign(window, { __itemRenders: counter });
  type Fiber = {
    tag: number;
    flags: number;
    memoizedProps: Record<string, unknown> | null;
    alternate: Fiber | null;
    child: Fiber | null;
    sibling: Fiber | null;
    return: Fiber | null;
  };
  const visit = (first: Fiber | null) => {
    for (let node = first; node; node = node.sibling) {
      const props = node.memoizedProps;
      if (node.tag === HOST_ELEMENT && props && typeof props["data-message-id"] === "string") {
        let owner = node.return;
        while (owner && owner.tag !== FUNCTION_COMPONENT) owner = owner.return;
        if (owner && (owner.flags & PERFORMED_WORK) !== 0) counter.rendered += 1;
        continue;
      }
      if (node.alternate && node.alternate.child === node.child) continue;
      visit(node.child);
    }
  };
  const hook = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    onCommitFiberRoot: (_id: number, root: { current: Fiber }) => {
      counter.commits += 1;
      const top = root.current;
      if (!top.alternate || top.alternate.child !== top.child) visit(top.child);
    },
    onCommitFiberUnmount: () => {},
    onPostCommitFiberRoot: () => {},
    checkDCE: () => {},
  };
  Object.assign(window, { __REACT_DEVTOOLS_GLOBAL_HOOK__: hook });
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

/** Clicks "React 👍" on the hovered item and answers the ms until its chips changed and painted. */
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

test("hovering and reacting in the channel with 5,000 messages", async ({ browser }) => {
  const context = await browser.newContext();
  await context.addInitScript(countItemRenders);
  const page = await context.newPage();
  await openWorkspace(page, demo.ada, "Demo Co");
  await composer(page, "general").waitFor();
  const history = await channelId(page, "history");
  const messages = await wholeHistory(page, history);
  await serveWholeHistory(page, history, messages);
  const newest = String(messages[messages.length - 1]!.id);
  await page.goto(`/?channelId=${history}`);
  await composer(page, "history").waitFor();
  await page.waitForSelector(`[data-message-id="${newest}"]`);
  // Let the first drawing and its measurements settle before anything is timed.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));

  const hoverTimes: number[] = [];
  const hoverRenders: number[] = [];
  const reactionTimes: number[] = [];
  const reactionRenders: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const times: number[] = [];
    const before = await renders(page);
    for (let i = 0; i < HOVERS; i += 1) times.push(await timeHover(page, i));
    hoverRenders.push((await renders(page)) - before);
    hoverTimes.push(median(times));
    const beforeReaction = await renders(page);
    reactionTimes.push(await timeReaction(page));
    // The service's answer and its "reaction-toggled" echo draw the item again: count them too.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 500)));
    reactionRenders.push((await renders(page)) - beforeReaction);
  }
  const rows = await page.evaluate(() => document.querySelectorAll("[data-message-id]").length);
  const prefix = "message-hover";
  console.log(`${prefix}: messages in the list: ${messages.length}; message items in the document: ${rows}`);
  reportMs(prefix, `hover one item (event to painted, median of ${HOVERS} hovers per run)`, hoverTimes, 1);
  console.log(`${prefix}: items rendered per ${HOVERS} hovers: median ${median(hoverRenders)} (runs: ${hoverRenders.join(", ")})`);
  reportMs(prefix, "toggle a reaction (click to chip painted)", reactionTimes);
  console.log(`${prefix}: items rendered per reaction toggle: median ${median(reactionRenders)} (runs: ${reactionRenders.join(", ")})`);
  await context.close();
});
