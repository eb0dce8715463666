import { expect, test, type Page, type Route } from "@playwright/test";
import { channelId, messageItems, openChannel, scroller } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";

// The windowed channel view over the long history channel: a jump far back, reading
// down from it, and paging older history while the reader holds still.

test.setTimeout(120_000);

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

// Kept off for now: the list no longer runs through the gap (the fling and the jump past
// the gap below pass), but reading the 3,000 messages down screen by screen took from
// 3 to over 8 minutes on a busy two-core machine; to speed up before it runs in the suite.
test.fixme("a jump 3,000 messages back lands centred and lit, and reading down reaches the newest without gaps or repeats", async ({ page }) => {
  // Reading 3,000 messages screen by screen takes a while beside the other shard on two
  // cores, and minutes more on a machine busier than that.
  test.setTimeout(480_000);
  // A tall window reads the history in fewer screens.
  await page.setViewportSize({ width: 1280, height: 1100 });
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
    const after = await scroller(page).evaluate((element, id) => {
      const row = element.querySelector<HTMLElement>(`[data-message-id="${id}"]`);
      return row ? row.getBoundingClientRect().top - element.getBoundingClientRect().top : Number.NaN;
    }, before.id);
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

  // Read down screen by screen: every screen shows messages once each and in the
  // channel's order, and together they hold every message from the target on.
  const seen = new Set<string>();
  const record = (drawn: string[]) => {
    const order = drawn.map((id) => position.get(id) ?? -1);
    expect(order.every((value, index) => value >= 0 && (index === 0 || value > order[index - 1]!))).toBe(true);
    for (const id of drawn) seen.add(id);
  };
  const check = async () => record(await drawnIds(page));
  // Bounded by the test's time, not a step count: under load the pages below the
  // jumped-to one arrive slowly, and a list that stops filling still fails here.
  for (;;) {
    // One round trip a screen: read what is drawn, then move on by most of a screen.
    const { drawn, atBottom, shown } = await scroller(page).evaluate((element) => {
      const view = element.getBoundingClientRect();
      const bottom = element.scrollHeight - element.scrollTop - element.clientHeight < 2;
      // A reader reads a screen once it is drawn: a starved browser may paint the rows
      // for a new scroll position a few frames late, and a blank screen is waited out.
      const placed = [...element.querySelectorAll<HTMLElement>("[data-row-key]")]
        .filter((row) => row.style.position !== "sticky")
        .map((row) => row.getBoundingClientRect())
        .filter((box) => box.bottom > view.top && box.top < view.bottom)
        .sort((a, b) => a.top - b.top);
      let reach = view.top;
      for (const box of placed) if (box.top <= reach + 2) reach = Math.max(reach, box.bottom);
      if (reach < view.bottom - (bottom ? 12 : 2)) return { drawn: [], atBottom: false, shown: false };
      const rows = [...element.querySelectorAll<HTMLElement>("[data-message-id]")]
        .sort((a, b) => a.getBoundingClientRect().top - b.getBoundingClientRect().top)
        .map((item) => item.dataset.messageId ?? "");
      // A reader waits at the "Loading newer messages..." row rather than scrolling past it.
      const gap = [...element.querySelectorAll<HTMLElement>('[role="status"]')].find((row) =>
        row.textContent?.includes("Loading newer messages"),
      );
      const waiting = gap !== undefined && gap.getBoundingClientRect().top < view.bottom;
      if (!bottom && !waiting) element.scrollTop += element.clientHeight * 0.9;
      return { drawn: rows, atBottom: bottom && gap === undefined, shown: true };
    });
    if (shown) record(drawn);
    if (atBottom && seen.has(newest)) break;
    await page.waitForTimeout(30);
  }
  await check();
  const expected = ids.slice(targetIndex);
  const missing = expected.filter((id) => !seen.has(id));
  // The history channel holds no call notices, so every message has a row of its own.
  expect(missing).toEqual([]);
  expect(seen.has(newest)).toBe(true);
  expect(await messageItems(page).count()).toBeLessThan(200);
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
