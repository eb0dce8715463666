import { expect, test, type Page, type Route } from "@playwright/test";
import { channelId, messageItems, openChannel, scroller } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";

// The windowed channel view over the long history channel: a jump far back, reading
// down from it, and paging older history while the reader holds still.

test.setTimeout(120_000);
// Reading the list down draws hundreds of frames, and the trace's screencast encodes every
// one of them: that doubled the reading time. A failure still keeps the trace's page
// snapshot at every step and its screenshot.
test.use({ trace: { mode: "retain-on-failure", screenshots: false } });

interface Wire {
  id: string | number;
  message_seq?: number | string;
}

/** Every message id of the channel, oldest first, as the service pages them. */
async function wholeHistory(page: Page, channel: string): Promise<string[]> {
  return page.evaluate(async (id) => {
    const headers = { Authorization: `Bearer ${localStorage.getItem("token")}` };
    const read = async (path: string) => {
      const answer = await fetch(`/chat/channels/${id}/${path}`, { headers });
      if (!answer.ok) throw new Error(`${path} answered ${answer.status}`);
      return (await answer.json()) as { messages: Wire[]; hasMore: boolean };
    };
    const seq = (message: Wire) => (typeof message.id === "number" ? message.id : Number(message.message_seq ?? 0) || 0);
    const all = new Map<string, number>();
    let page = await read("bootstrap");
    for (;;) {
      for (const message of page.messages) all.set(String(message.id), seq(message));
      if (!page.hasMore || page.messages.length === 0) break;
      const oldest = Math.min(...page.messages.map(seq).filter((value) => value > 0));
      page = await read(`messages/paginated?beforeSeq=${oldest}&limit=100`);
    }
    return [...all.entries()].sort((a, b) => a[1] - b[1]).map(([messageId]) => messageId);
  }, channel);
}

/** Ids of the message rows in the document, top to bottom. */
async function drawnIds(page: Page): Promise<string[]> {
  return scroller(page).evaluate((element) =>
    [...element.querySelectorAll<HTMLElement>("[data-message-id]")]
      .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
      .map((item) => item.dataset.messageId ?? ""),
  );
}

/** Distance of a message's middle from the middle of the visible list, in px. */
async function offCentre(page: Page, id: string): Promise<number> {
  return scroller(page).evaluate((element, wanted) => {
    const item = element.querySelector<HTMLElement>(`[data-message-id="${wanted}"]`);
    if (!item) return Number.POSITIVE_INFINITY;
    const box = element.getBoundingClientRect();
    const row = item.getBoundingClientRect();
    return Math.abs(row.top + row.height / 2 - (box.top + box.height / 2));
  }, id);
}

/** What one call of `readDown` read. */
interface ReadPart {
  /** The ids of the message rows in view, top to bottom, for every screen that looked different. */
  screens: string[][];
  /** The most message rows in the document at any time. */
  mostRows: number;
  /** The newest message is in view at the end of the list. */
  done: boolean;
  /** Why the reader last waited, if it did. */
  waitedFor: string;
}

/**
 * Reads the list down in the page for at most `budget` ms, as a reader does: a screen is
 * read once rows cover it (a busy browser draws the rows for a new scroll position a few
 * frames late), the reader waits at the "Loading newer messages..." row rather than
 * scrolling past it, then moves on by most of a screen. It runs in the page: a round
 * trip per screen cost more than the screen.
 */
async function readDown(element: HTMLElement, budget: number): Promise<ReadPart> {
  const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => resolve()));
  const part: ReadPart = { screens: [], mostRows: 0, done: false, waitedFor: "" };
  let last = "";
  const until = performance.now() + budget;
  while (performance.now() < until) {
    await nextFrame();
    part.mostRows = Math.max(part.mostRows, element.querySelectorAll("[data-message-id]").length);
    const view = element.getBoundingClientRect();
    const inView = (box: DOMRect) => box.bottom > view.top && box.top < view.bottom;
    const bottom = element.scrollHeight - element.scrollTop - element.clientHeight < 2;
    // The pinned day divider counts where it is drawn: it covers its own row's place
    // while that passes the top.
    const placed = [...element.querySelectorAll<HTMLElement>("[data-row-key]")]
      .map((row) => row.getBoundingClientRect())
      .filter(inView)
      .sort((a, b) => a.top - b.top);
    let reach = view.top;
    for (const box of placed) if (box.top <= reach + 2) reach = Math.max(reach, box.bottom);
    // The list's end padding is no row.
    if (reach < view.bottom - (bottom ? 12 : 2)) {
      part.waitedFor = `rows drawn from the top down to ${Math.round(reach - view.top)} of ${Math.round(view.height)} px at scroll ${element.scrollTop}`;
      continue;
    }
    const shown = [...element.querySelectorAll<HTMLElement>("[data-message-id]")]
      .map((item) => ({ id: item.dataset.messageId ?? "", box: item.getBoundingClientRect() }))
      .filter(({ box }) => inView(box))
      .sort((a, b) => a.box.top - b.box.top)
      .map(({ id }) => id);
    const key = shown.join(" ");
    if (key !== last) part.screens.push(shown);
    last = key;
    const gap = [...element.querySelectorAll<HTMLElement>('[role="status"]')].find((row) => row.textContent?.includes("Loading newer messages"));
    if (gap && gap.getBoundingClientRect().top < view.bottom) {
      part.waitedFor = `the page after ${shown.at(-1)}`;
      continue;
    }
    if (bottom) return { ...part, done: true };
    element.scrollTop += element.clientHeight * 0.9;
  }
  return part;
}

/** Asks the open channel view to jump, the way pins, the activity feed and search do. */
async function requestJump(page: Page, channel: string, message: string): Promise<void> {
  await page.evaluate(
    ([c, m]) => (window as unknown as { __corvaneRequestJump(c: string, m: string): void }).__corvaneRequestJump(c!, m!),
    [channel, message],
  );
}

/** Holds back the requests matching `pattern` until `release` is called. */
async function holdRequests(page: Page, pattern: string): Promise<{ release(): Promise<void> }> {
  let open = () => {};
  const opened = new Promise<void>((resolve) => (open = resolve));
  const passed: Promise<void>[] = [];
  const handler = (route: Route) => {
    const passing = opened.then(() => route.continue());
    passed.push(passing);
    return passing;
  };
  await page.route(pattern, handler);
  return {
    release: async () => {
      open();
      await Promise.all(passed);
      await page.unroute(pattern, handler);
    },
  };
}

test("a jump 3,000 messages back lands centred and lit, and reading down reaches the newest without gaps or repeats", async ({ page }) => {
  // Reading 3,000 messages takes a while on two cores shared with the other shards.
  test.setTimeout(240_000);
  // A tall window reads the history in half the screens, with fewer frames to draw.
  await page.setViewportSize({ width: 1280, height: 2000 });
  await openWorkspace(page, demo.ada, "Demo Co");
  const history = await channelId(page, "history");
  const ids = await wholeHistory(page, history);
  expect(ids.length).toBeGreaterThan(3500);
  const newest = ids.at(-1)!;
  const targetIndex = ids.length - 1 - 3000;
  const target = ids[targetIndex]!;

  await openChannel(page, "history");
  await expect(page.locator(`[data-message-id="${newest}"]`)).toBeVisible();
  const requests: URL[] = [];
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.pathname.startsWith(`/chat/channels/${history}/`)) requests.push(url);
  });

  await requestJump(page, history, target);
  const item = page.locator(`[data-message-id="${target}"]`);
  await expect(item).toHaveAttribute("data-highlighted", "true");
  await expect(item).toBeInViewport();
  await expect.poll(() => offCentre(page, target)).toBeLessThan(40);
  // The page around it came through the paginated endpoint, not a reload of the channel.
  expect(requests.some((url) => url.pathname.endsWith("/messages/paginated") && url.searchParams.get("beforeId") === target)).toBe(true);
  expect(requests.some((url) => url.pathname.endsWith("/bootstrap"))).toBe(false);
  // Lit for two seconds, then plain again.
  await expect(item).not.toHaveAttribute("data-highlighted", "true", { timeout: 4000 });
  const rowsInDocument = await messageItems(page).count();
  expect(rowsInDocument).toBeLessThan(200);

  // A fling to the end stops at the gap: nothing beyond it is drawn, and the page it
  // brings in lands below the reader without moving what they see or being followed.
  const position = new Map(ids.map((id, index) => [id, index]));
  const topRow = () =>
    scroller(page).evaluate((element) => {
      const view = element.getBoundingClientRect();
      const row = [...element.querySelectorAll<HTMLElement>("[data-message-id]")]
        .map((item) => ({ id: item.dataset.messageId ?? "", top: item.getBoundingClientRect().top - view.top }))
        .filter((item) => item.top >= 40)
        .sort((a, b) => a.top - b.top)[0];
      return row ?? { id: "", top: Number.NaN };
    });
  const drawnPositions = async () => (await drawnIds(page)).map((id) => position.get(id) ?? -1);
  const expectStill = async (before: { id: string; top: number }) => {
    const topOf = () =>
      scroller(page).evaluate((element, id) => {
        const row = element.querySelector<HTMLElement>(`[data-message-id="${id}"]`);
        return row ? row.getBoundingClientRect().top - element.getBoundingClientRect().top : Number.NaN;
      }, before.id);
    // A page landing above moves the scroll position at once, and a busy browser draws the
    // rows for the new position a little later: the reader's row is read once it is drawn.
    let after = Number.NaN;
    await expect.poll(async () => (after = await topOf())).not.toBeNaN();
    expect(Math.abs(after - before.top)).toBeLessThan(2);
  };
  // Each page is held back until the reader's place is read.
  const newerPages = `**/chat/channels/${history}/messages/paginated?*afterSeq*`;
  let held = await holdRequests(page, newerPages);
  await scroller(page).evaluate((element) => {
    element.scrollTop = element.scrollHeight;
  });
  const gapRow = page.getByText("Loading newer messages...");
  await expect(gapRow).toBeInViewport();
  await expect(page.locator(`[data-message-id="${newest}"]`)).toHaveCount(0);
  const endOfPage = Math.max(...(await drawnPositions()));
  let before = await topRow();
  expect(before.id).not.toBe("");
  await held.release();
  await expect.poll(async () => Math.max(...(await drawnPositions())), { timeout: 20_000 }).toBeGreaterThan(endOfPage);
  await expectStill(before);

  // A jump to a message loaded beyond the gap shows that side instead: the gap row leads
  // it, older history is not paged past it, and the page it brings in lands above the
  // reader without moving them.
  await requestJump(page, history, newest);
  const newestItem = page.locator(`[data-message-id="${newest}"]`);
  await expect(newestItem).toHaveAttribute("data-highlighted", "true");
  await expect(newestItem).toBeInViewport();
  await expect(item).toHaveCount(0);
  const consoleLines: string[] = [];
  page.on("console", (message) => consoleLines.push(message.text()));
  held = await holdRequests(page, newerPages);
  await scroller(page).evaluate((element) => {
    element.scrollTop = 0;
  });
  await expect(gapRow).toBeInViewport();
  const startOfPage = Math.min(...(await drawnPositions()));
  before = await topRow();
  await held.release();
  await expect.poll(async () => Math.min(...(await drawnPositions())), { timeout: 20_000 }).toBeLessThan(startOfPage);
  await expectStill(before);
  expect(consoleLines.filter((line) => line.includes("[InfiniteScroll]"))).toEqual([]);

  // Back to the message to read down from it.
  await requestJump(page, history, target);
  await expect(item).toHaveAttribute("data-highlighted", "true");
  await expect.poll(() => offCentre(page, target)).toBeLessThan(40);

  // Read down screen by screen: each screen shows consecutive messages of the channel (it
  // holds no call notices, so every message has a row of its own), each screen starts
  // within the one before it, the first holds the target and the last ends with the newest.
  const screens: string[][] = [];
  let mostRows = 0;
  // Bounded by the test's time, not a step count: under load the pages below the
  // jumped-to one arrive slowly. A reader that reads nothing for half a minute is stuck.
  for (let idle = 0, done = false; !done; ) {
    const part = await scroller(page).evaluate(readDown, 10_000);
    screens.push(...part.screens);
    mostRows = Math.max(mostRows, part.mostRows);
    done = part.done;
    idle = part.screens.length > 0 ? 0 : idle + 1;
    expect(idle, `nothing new to read for ${idle * 10} s, waiting for ${part.waitedFor}`).toBeLessThan(3);
  }
  const problems: string[] = [];
  let previous: number[] = [];
  for (const [index, screen] of screens.entries()) {
    const at = screen.map((id) => position.get(id) ?? -1);
    if (at.length === 0 || at.some((value, row) => value < 0 || (row > 0 && value !== at[row - 1]! + 1))) {
      problems.push(`screen ${index} is not a run of consecutive messages: ${at.join(" ")}`);
    } else if (previous.length > 0 && (at[0]! < previous[0]! || at[0]! > previous.at(-1)! + 1)) {
      problems.push(`screen ${index} (${at[0]}-${at.at(-1)}) does not follow ${previous[0]}-${previous.at(-1)}`);
    }
    previous = at;
  }
  expect(problems).toEqual([]);
  expect(screens[0]).toContain(target);
  expect(screens.at(-1)?.at(-1)).toBe(newest);
  expect(mostRows).toBeLessThan(200);
});

test("with the list windowed, the reader's message stays in place while three older pages arrive", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  const history = await channelId(page, "history");
  const olderRequests: URL[] = [];
  const olderAnswers: string[] = [];
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.pathname.endsWith("/messages/paginated") && url.searchParams.has("beforeSeq")) olderRequests.push(url);
  });
  page.on("response", (response) => {
    const url = new URL(response.url());
    if (url.pathname.endsWith("/messages/paginated") && url.searchParams.has("beforeSeq")) olderAnswers.push(url.search);
  });
  // Each page answers a moment later, so the reader's place is read before it lands.
  await page.route(`**/chat/channels/${history}/messages/paginated?*beforeSeq*`, async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 400));
    await route.continue();
  });
  await openChannel(page, "history");
  await expect(messageItems(page).last()).toBeInViewport();

  for (let round = 1; round <= 3; round += 1) {
    await scroller(page).evaluate((element) => {
      element.scrollTop = 0;
    });
    await expect.poll(() => olderRequests.length, { timeout: 15_000 }).toBe(round);
    const anchor = await scroller(page).evaluate((element) => {
      const top = element.getBoundingClientRect().top + 48;
      const rows = [...element.querySelectorAll<HTMLElement>("[data-message-id]")];
      const row = rows.find((candidate) => candidate.getBoundingClientRect().top >= top);
      if (!row) throw new Error("no message row in view");
      return { id: row.dataset.messageId!, offset: row.getBoundingClientRect().top - element.getBoundingClientRect().top };
    });
    await expect.poll(() => olderAnswers.length).toBe(round);
    await expect(page.getByText("Loading older messages...")).toHaveCount(0);
    const offsetNow = () =>
      scroller(page).evaluate((element, id) => {
        const row = element.querySelector<HTMLElement>(`[data-message-id="${id}"]`);
        return row ? row.getBoundingClientRect().top - element.getBoundingClientRect().top : Number.NaN;
      }, anchor.id);
    await expect.poll(async () => Math.abs((await offsetNow()) - anchor.offset)).toBeLessThan(2);
    await page.waitForTimeout(500);
    expect(Math.abs((await offsetNow()) - anchor.offset)).toBeLessThan(2);
    expect(await messageItems(page).count()).toBeLessThan(200);
  }
  await expect(page.getByText("Older messages", { exact: true }).first()).toBeAttached();
});
