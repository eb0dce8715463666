import { test, type Browser, type Page } from "@playwright/test";
import { channelButton, channelId, composer } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";
import { reportMs, seqOf, wholeHistory } from "./benchFigures";

// Figures for the channel view with a long history: how long the channel takes
// to open as the service serves it (its newest page) and with all 5,000 messages
// loaded at once, how many rows that puts in the document,
// whether scrolling through them all runs a long task, how long one live message
// and one older page take to show.

const runs = Number(process.env.CORVANE_BENCH_RUNS ?? 5);

const report = (label: string, values: number[]) => reportMs("channel-render", label, values);

/** Records when each text frame reaches the page, before the interface's own handler runs. */
function recordSocketFrames(): void {
  const frames: { at: number; data: string }[] = [];
  Object.assign(window, { __benchFrames: frames });
  const Native = window.WebSocket;
  class RecordingSocket extends Native {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      this.addEventListener("message", (event) => {
        if (typeof event.data !== "string") return;
        frames.push({ at: performance.now(), data: event.data });
        if (frames.length > 200) frames.shift();
      });
    }
  }
  window.WebSocket = RecordingSocket;
}

async function signedIn(browser: Browser, email: string): Promise<Page> {
  const context = await browser.newContext();
  await context.addInitScript(recordSocketFrames);
  const page = await context.newPage();
  await openWorkspace(page, email, "Demo Co");
  await composer(page, "general").waitFor();
  return page;
}

interface OpenTiming {
  /** Click to the newest message painted. */
  total: number;
  /** Click to the end of the channel's bootstrap answer; null when none was asked for (from the cache). */
  answered: number | null;
}

/** Clicks a channel and answers the milliseconds until `newestId` is on screen and painted. */
async function timeOpen(page: Page, name: string, newestId: string): Promise<OpenTiming> {
  await channelButton(page, name).waitFor();
  return page.evaluate(
    ({ channelName, newest }) =>
      new Promise<OpenTiming>((resolve, reject) => {
        const button = [...document.querySelectorAll("button")].find((candidate) => {
          // The name without the unread badge, which is hidden from the accessible name.
          const named = candidate.cloneNode(true) as HTMLElement;
          named.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
          return named.textContent?.trim() === channelName;
        });
        if (!button) return reject(new Error(`no button for ${channelName}`));
        const start = performance.now();
        const check = () => {
          if (document.querySelector(`[data-message-id="${newest}"]`)) {
            // This check runs in an animation frame and the frame paints right after it: a task
            // queued now runs once that paint is done (two more frames would count 33 ms too many).
            setTimeout(() => {
              const total = performance.now() - start;
              const answer = (performance.getEntriesByType("resource") as PerformanceResourceTiming[]).find(
                (entry) => entry.name.includes("/bootstrap") && entry.startTime >= start,
              );
              resolve({ total, answered: answer ? answer.responseEnd - start : null });
            }, 0);
          } else if (performance.now() - start > 60_000) reject(new Error("the channel did not show in 60 s"));
          else requestAnimationFrame(check);
        };
        button.click();
        requestAnimationFrame(check);
      }),
    { channelName: name, newest: newestId },
  );
}

/**
 * Opens a channel by clicking its sidebar button found by text. Role and label locators
 * would compute accessible names over every button of a long list, and the label lists
 * that leaves behind slow the page's later DOM work, which is not the interface's cost.
 */
async function plainOpen(page: Page, name: string): Promise<void> {
  await page.evaluate((channelName) => {
    const button = [...document.querySelectorAll("button")].find((candidate) => {
      // The name without the unread badge, which is hidden from the accessible name.
      const named = candidate.cloneNode(true) as HTMLElement;
      named.querySelectorAll('[aria-hidden="true"]').forEach((hidden) => hidden.remove());
      return named.textContent?.trim() === channelName;
    });
    if (!button) throw new Error(`no button for ${channelName}`);
    button.click();
  }, name);
  await page.waitForFunction((label) => !!document.querySelector(`[aria-label="${label}"]`), `Message #${name}`);
}

/**
 * Scrolls the open channel to the top and answers the milliseconds from the older page's
 * answer arriving to the page being in the list and painted.
 */
async function timePrepend(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((resolve, reject) => {
        const scroller = document.querySelector<HTMLElement>('[data-testid="message-scroller"]');
        if (!scroller) return reject(new Error("no message scroller"));
        const started = performance.now();
        const check = () => {
          const answer = (performance.getEntriesByType("resource") as PerformanceResourceTiming[]).find(
            (entry) => entry.name.includes("/messages/paginated") && entry.name.includes("beforeSeq"),
          );
          const status = [...document.querySelectorAll('[role="status"]')].some((element) => element.textContent?.includes("Loading older"));
          // The list draws only rows near the reader, who stays where they were, so the oldest
          // row need not be drawn: the page is in once its answer came (a resource entry exists
          // only when the answer is complete) and the loading line is gone.
          // A catch-up answer that lands in the same frame can take the list back to the
          // newest before the scroll to the top was seen: scroll again until the page is asked for.
          if (!answer && !status && scroller.scrollTop > 0) scroller.scrollTop = 0;
          if (answer && !status) {
            const end = answer.responseEnd;
            setTimeout(() => resolve(performance.now() - end), 0);
          } else if (performance.now() - started > 60_000) reject(new Error("the older page did not show in 60 s"));
          else requestAnimationFrame(check);
        };
        performance.clearResourceTimings();
        scroller.scrollTop = 0;
        requestAnimationFrame(check);
      }),
  );
}

/** Posts `runs` messages as `writer` into the channel `reader` has open and reports how fast each shows. */
async function timeLive(reader: Page, writer: Page, channel: string, suffix: string): Promise<void> {
  const frameToPaint: number[] = [];
  const postToPaint: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const marker = `live message ${run} ${Date.now().toString(36)}`;
    const painted = reader.evaluate(
      (text) =>
        new Promise<{ frameToPaint: number; paintedAt: number }>((resolve, reject) => {
          const frames = (window as unknown as { __benchFrames: { at: number; data: string }[] }).__benchFrames;
          const deadline = performance.now() + 30_000;
          const check = () => {
            const item = [...document.querySelectorAll("[data-message-id]")].at(-1);
            if (item?.textContent?.includes(text)) {
              setTimeout(() => {
                const frame = frames.find((entry) => entry.data.includes(text));
                const now = performance.now();
                resolve({ frameToPaint: frame ? now - frame.at : Number.NaN, paintedAt: Date.now() });
              }, 0);
            } else if (performance.now() > deadline) reject(new Error("the live message did not show in 30 s"));
            else requestAnimationFrame(check);
          };
          requestAnimationFrame(check);
        }),
      marker,
    );
    const sentAt = await writer.evaluate(
      async ({ channel: target, text }) => {
        const at = Date.now();
        const answer = await fetch(`/chat/channels/${target}/messages`, {
          method: "POST",
          headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
          body: JSON.stringify({ text: `<p>${text}</p>` }),
        });
        if (!answer.ok) throw new Error(`posting answered ${answer.status}`);
        return at;
      },
      { channel, text: marker },
    );
    const result = await painted;
    frameToPaint.push(result.frameToPaint);
    postToPaint.push(result.paintedAt - sentAt);
  }
  report(`append one live message${suffix} (socket frame to painted)`, frameToPaint);
  report(`append one live message${suffix} (other member's post to painted)`, postToPaint);
}

test("channel view with 5,000 messages", async ({ browser }) => {
  const reader = await signedIn(browser, demo.ada);
  const writer = await signedIn(browser, demo.linus);
  const history = await channelId(reader, "history");
  const general = await channelId(reader, "general");
  const messages = await wholeHistory(reader, history);
  const newest = messages.reduce((best, message) => (seqOf(message) > seqOf(best) ? message : best));
  const newestId = String(newest.id);
  console.log(`channel-render: messages in the channel: ${messages.length}`);

  // First as a reader meets the channel: the service answers its newest page and
  // older ones follow only when scrolled to.
  const servedOpen: number[] = [];
  const servedReopen: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    await reader.goto(`/?channelId=${general}`);
    await composer(reader, "general").waitFor();
    servedOpen.push((await timeOpen(reader, "history", newestId)).total);
    await plainOpen(reader, "general");
    servedReopen.push((await timeOpen(reader, "history", newestId)).total);
  }
  const served = await reader.evaluate(() => document.querySelectorAll("[data-message-id]").length);
  console.log(`channel-render: message rows in the document after opening as served: ${served}`);
  report(`open the channel as the service serves it, its newest page (click to painted)`, servedOpen);
  report(`reopen it from the cache as served (click to painted)`, servedReopen);

  // Then the worst case: the bootstrap answers the whole history at once, as the
  // service's own records, so that the first showing already holds every message.
  const snapshot = JSON.stringify({ messages, hasMore: false, latestSeq: seqOf(newest), oldestSeq: 1 });
  await reader.route(`**/chat/channels/${history}/bootstrap`, (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: snapshot }),
  );

  const firstOpen: number[] = [];
  const answered: number[] = [];
  const reopen: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    // A fresh document has an empty message cache; it opens on general, not on history.
    await reader.goto(`/?channelId=${general}`);
    await composer(reader, "general").waitFor();
    const open = await timeOpen(reader, "history", newestId);
    firstOpen.push(open.total);
    if (open.answered !== null) answered.push(open.answered);
    await plainOpen(reader, "general");
    reopen.push((await timeOpen(reader, "history", newestId)).total);
  }
  const shown = await reader.evaluate(() => document.querySelectorAll("[data-message-id]").length);
  console.log(`channel-render: message rows in the document after opening: ${shown} (of ${messages.length} loaded)`);
  report(`open the channel with ${messages.length} messages (click to painted)`, firstOpen);
  // The bootstrap answer comes through the test browser's request routing (the whole
  // history, several megabytes, over the browser's control connection): how much of the
  // figure above is spent before the interface holds the answer.
  if (answered.length === firstOpen.length) {
    report("  of which until the bootstrap answer was in (test routing)", answered);
    report("  of which from the answer to painted (the interface)", firstOpen.map((total, run) => total - answered[run]!));
  }
  report(`reopen it from the cache (click to painted)`, reopen);

  // Reading the whole history: from the newest to the oldest a screen per frame and back,
  // with the longest task the page ran meanwhile.
  const longest: number[] = [];
  const over50: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    const result = await reader.evaluate(
      () =>
        new Promise<{ longest: number; over50: number }>((resolve) => {
          const scroller = document.querySelector<HTMLElement>('[data-testid="message-scroller"]');
          if (!scroller) throw new Error("no message scroller");
          const tasks: number[] = [];
          const observer = new PerformanceObserver((list) => {
            for (const entry of list.getEntries()) tasks.push(entry.duration);
          });
          observer.observe({ type: "longtask" });
          let direction = -1;
          const step = () => {
            scroller.scrollTop += direction * scroller.clientHeight;
            if (direction < 0 && scroller.scrollTop <= 0) direction = 1;
            else if (direction > 0 && scroller.scrollTop + scroller.clientHeight >= scroller.scrollHeight - 1) {
              setTimeout(() => {
                observer.disconnect();
                resolve({ longest: Math.max(0, ...tasks), over50: tasks.filter((duration) => duration > 50).length });
              }, 200);
              return;
            }
            requestAnimationFrame(step);
          };
          requestAnimationFrame(step);
        }),
    );
    longest.push(result.longest);
    over50.push(result.over50);
  }
  report("scroll through the whole history and back (longest task)", longest);
  console.log(`channel-render: tasks over 50 ms while scrolling, per run: ${over50.join(", ")}`);

  await timeLive(reader, writer, history, "");

  // Reading back through history: the channel holds all but its oldest page, and
  // scrolling to the top brings that page in above the 5,000 already shown.
  const ordered = [...messages].sort((a, b) => seqOf(a) - seqOf(b));
  const olderPage = 50;
  const latest = ordered.slice(olderPage);
  const partial = JSON.stringify({ messages: latest, hasMore: true, latestSeq: seqOf(newest), oldestSeq: seqOf(latest[0]!) });
  await reader.unroute(`**/chat/channels/${history}/bootstrap`);
  await reader.route(`**/chat/channels/${history}/bootstrap`, (route) =>
    route.fulfill({ status: 200, contentType: "application/json", body: partial }),
  );
  const prepend: number[] = [];
  for (let run = 0; run < runs; run += 1) {
    await reader.goto(`/?channelId=${general}`);
    await composer(reader, "general").waitFor();
    await timeOpen(reader, "history", newestId);
    prepend.push(await timePrepend(reader));
  }
  report(`prepend an older page of ${olderPage} above ${latest.length} messages (answer to painted)`, prepend);

  // A live message into the channel as served (its newest page loaded).
  await reader.unroute(`**/chat/channels/${history}/bootstrap`);
  await reader.goto(`/?channelId=${general}`);
  await composer(reader, "general").waitFor();
  await plainOpen(reader, "history");
  await composer(reader, "history").waitFor();
  await timeLive(reader, writer, history, " as served");
});
