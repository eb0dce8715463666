import { expect, test, type Page } from "@playwright/test";
import {
  channelId,
  expectAuthenticated,
  joinAs,
  closeMembers,
  composer,
  messageItems,
  messageWithText,
  openChannel,
  scroller,
  send,
  storedRecentTexts,
  uniqueText,
} from "../support/chat";
import { demo, openWorkspace } from "../support/demo";
import { startService, stopService } from "../support/service";

test.setTimeout(90_000);
test.afterEach(async ({}, testInfo) => closeMembers(testInfo));

test("a message from one member shows live for the other, and the reply comes back without a reload", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  await expectAuthenticated(linus);
  await linus.page.evaluate(() => Object.assign(window, { __sameDocument: true }));
  await ada.page.evaluate(() => Object.assign(window, { __sameDocument: true }));

  // Other files post in general too: a message from Linus first makes Ada's the
  // start of a new author group, whatever Ada posted a moment ago.
  const opener = uniqueText("Linus says hi");
  await send(linus.page, "general", opener);
  await expect(messageWithText(ada.page, opener)).toBeVisible();

  const hello = uniqueText("Morning from Ada");
  await send(ada.page, "general", hello);
  const seenByLinus = messageWithText(linus.page, hello);
  await expect(seenByLinus).toBeVisible();
  await expect(seenByLinus).toContainText("Ada Lovelace");

  const reply = uniqueText("Morning Ada, Linus here");
  await send(linus.page, "general", reply);
  await expect(messageWithText(ada.page, reply)).toBeVisible();
  await expect(messageWithText(linus.page, reply)).toContainText("You");

  // The sender's own copy was confirmed, not left as a second, temporary item.
  await expect(messageWithText(ada.page, hello)).toHaveCount(1);
  await expect(messageWithText(ada.page, hello)).not.toHaveAttribute("data-message-id", /^temp-/);
  for (const page of [ada.page, linus.page]) expect(await page.evaluate(() => "__sameDocument" in window)).toBe(true);
});

/** The item nearest the top of the scroller and its distance from the scroller's top edge. */
async function topItem(page: Page): Promise<{ id: string; offset: number }> {
  return scroller(page).evaluate((element) => {
    const top = element.getBoundingClientRect().top;
    const items = [...element.querySelectorAll<HTMLElement>("[data-message-id]")];
    const first = items.find((item) => item.getBoundingClientRect().bottom > top) ?? items[0];
    if (!first) throw new Error("no messages shown");
    return { id: first.dataset.messageId ?? "", offset: first.getBoundingClientRect().top - top };
  });
}

async function offsetOf(page: Page, id: string): Promise<number> {
  return scroller(page).evaluate((element, wanted) => {
    const item = element.querySelector<HTMLElement>(`[data-message-id="${wanted}"]`);
    if (!item) throw new Error(`message ${wanted} is gone`);
    return item.getBoundingClientRect().top - element.getBoundingClientRect().top;
  }, id);
}

test("scrolling to the top of a long channel loads older pages and keeps the reader's message in place", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  // Open with several hundred messages loaded, as after reading back a while, so that
  // most rows sit off screen and are laid out lazily by the browser.
  const history = await channelId(page, "history");
  const opening = await page.evaluate(async (channel) => {
    type Wire = { id: string | number; message_seq?: number | string };
    type Page = { messages: Wire[]; hasMore: boolean; latestSeq?: number | null; oldestSeq?: number | null };
    const headers = { Authorization: `Bearer ${localStorage.getItem("token")}` };
    const read = async (path: string) => (await (await fetch(`/chat/channels/${channel}/${path}`, { headers })).json()) as Page;
    const seq = (message: Wire) => (typeof message.id === "number" ? message.id : Number(message.message_seq ?? 0) || 0);
    const first = await read("bootstrap");
    const messages = [...first.messages];
    let hasMore = first.hasMore;
    for (let page = 0; page < 5 && hasMore; page += 1) {
      const oldest = Math.min(...messages.map(seq).filter((value) => value > 0));
      const older = await read(`messages/paginated?beforeSeq=${oldest}&limit=100`);
      messages.push(...older.messages);
      hasMore = older.hasMore;
    }
    messages.sort((a, b) => seq(a) - seq(b));
    return { ...first, messages, hasMore, oldestSeq: seq(messages[0]!) };
  }, history);
  expect(opening.messages.length).toBeGreaterThan(500);
  await page.route(`**/chat/channels/${history}/bootstrap`, (route) => route.fulfill({ json: opening }));
  const newestId = String(opening.messages.at(-1)!.id);
  const olderRequests: URL[] = [];
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.pathname.endsWith("/messages/paginated") && url.searchParams.has("beforeSeq")) olderRequests.push(url);
  });

  const olderAnswers: URL[] = [];
  page.on("response", (response) => {
    const url = new URL(response.url());
    if (url.pathname.endsWith("/messages/paginated") && url.searchParams.has("beforeSeq")) olderAnswers.push(url);
  });

  await openChannel(page, "history");
  // The list is windowed: the newest row is drawn, and only a few screens of rows are in the document.
  await expect(page.locator(`[data-message-id="${newestId}"]`)).toBeAttached();
  expect(await messageItems(page).count()).toBeLessThan(opening.messages.length / 2);
  // The first jump lands exactly on the newest message, however long the list above it.
  await expect
    .poll(() => scroller(page).evaluate((element) => element.scrollHeight - element.scrollTop - element.clientHeight))
    .toBeLessThan(2);
  await expect(messageItems(page).last()).toHaveAttribute("data-message-id", newestId);
  await expect(messageItems(page).last()).toBeInViewport({ ratio: 1 });

  for (let round = 1; round <= 2; round += 1) {
    await scroller(page).evaluate((element) => {
      element.scrollTop = 0;
    });
    const anchor = await topItem(page);
    await expect.poll(() => olderRequests.length, { timeout: 15_000 }).toBe(round);
    await expect.poll(() => olderAnswers.length).toBe(round);
    await expect(page.getByText("Loading older messages...")).toHaveCount(0);
    await expect.poll(async () => Math.abs((await offsetOf(page, anchor.id)) - anchor.offset)).toBeLessThan(2);
    // Still in place a moment later: no late jump to the bottom or the top.
    await page.waitForTimeout(500);
    expect(Math.abs((await offsetOf(page, anchor.id)) - anchor.offset)).toBeLessThan(2);
  }
  await expect(page.getByText("Older messages", { exact: true }).first()).toBeVisible();
  const firstBefore = Number(olderRequests[0]!.searchParams.get("beforeSeq"));
  const secondBefore = Number(olderRequests[1]!.searchParams.get("beforeSeq"));
  expect(firstBefore).toBeGreaterThan(0);
  expect(secondBefore).toBeLessThan(firstBefore);
});

test("the newest message stays in full view while the composer grows with the reader's lines", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  await openChannel(page, "history");
  const newest = messageItems(page).last();
  await expect(newest).toBeInViewport({ ratio: 1 });
  const field = composer(page, "history");
  const before = (await field.boundingBox())?.height ?? 0;
  await field.click();
  for (let line = 1; line <= 4; line += 1) {
    await field.press("Shift+Enter");
    await field.pressSequentially(`line ${line}`);
  }
  await expect.poll(async () => (await field.boundingBox())?.height ?? 0).toBeGreaterThan(before + 40);
  await expect(newest).toBeInViewport({ ratio: 1 });
});

test("a send that fails while the service is down shows Retry, and Retry delivers it exactly once", async ({ browser }) => {
  test.setTimeout(120_000);
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  await expectAuthenticated(linus);
  const general = await channelId(ada.page, "general");

  const text = uniqueText("sent while the service was down");
  try {
    await stopService();
    await send(ada.page, "general", text);
    const item = messageWithText(ada.page, text);
    await expect(item.getByRole("button", { name: "Retry" })).toBeVisible();
  } finally {
    await startService();
  }
  await expectAuthenticated(ada, 2);

  await messageWithText(ada.page, text).getByRole("button", { name: "Retry" }).click();
  await expect(messageWithText(linus.page, text)).toBeVisible();
  await expect(messageWithText(ada.page, text).getByRole("button", { name: "Retry" })).toHaveCount(0);

  // Messages arrive in order: once this one shows, any second copy of the retried one would have too.
  const barrier = uniqueText("after the retry");
  await send(ada.page, "general", barrier);
  await expect(messageWithText(linus.page, barrier)).toBeVisible();
  await expect(messageWithText(ada.page, barrier)).toHaveCount(1);
  await expect(messageWithText(linus.page, text)).toHaveCount(1);
  await expect(messageWithText(ada.page, text)).toHaveCount(1);
  const stored = await storedRecentTexts(ada.page, general);
  expect(stored.filter((body) => body.includes(text))).toHaveLength(1);
});

test("reopening a cached channel shows it at once and asks only for newer messages", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  await expectAuthenticated(linus);
  const general = await channelId(ada.page, "general");

  const seen = uniqueText("seen before leaving");
  await send(ada.page, "general", seen);
  await expect(messageWithText(ada.page, seen)).not.toHaveAttribute("data-message-id", /^temp-/);
  await openChannel(ada.page, "random");

  const missed = uniqueText("posted while Ada was away");
  await send(linus.page, "general", missed);
  await expect(messageWithText(linus.page, missed)).not.toHaveAttribute("data-message-id", /^temp-/);

  const requests: URL[] = [];
  ada.page.on("request", (request) => {
    const url = new URL(request.url());
    // Message loads only: the channel's pins and bookmarks are read on opening too.
    const path = url.pathname.slice(`/chat/channels/${general}`.length);
    if (url.pathname.startsWith(`/chat/channels/${general}/`) && /^\/(messages|bootstrap)/.test(path)) requests.push(url);
  });
  // Hold the catch-up so that what shows before it answers can only come from the cache.
  let release: () => void = () => {};
  const held = new Promise<void>((resolve) => (release = resolve));
  await ada.page.route(`**/chat/channels/${general}/messages/paginated?*`, async (route) => {
    await held;
    await route.continue();
  });

  await ada.page.getByRole("button", { name: "general", exact: true }).click();
  await expect(messageWithText(ada.page, seen)).toBeVisible();
  await expect(ada.page.getByLabel("Loading messages")).toHaveCount(0);
  await expect.poll(() => requests.length).toBe(1);
  release();
  await expect(messageWithText(ada.page, missed)).toBeVisible();

  expect(requests.map((url) => url.pathname)).toEqual([`/chat/channels/${general}/messages/paginated`]);
  expect(requests.some((url) => url.pathname.endsWith("/bootstrap"))).toBe(false);
  const afterSeq = Number(requests[0]!.searchParams.get("afterSeq"));
  expect(afterSeq).toBeGreaterThan(0);
  expect(requests[0]!.searchParams.has("beforeSeq")).toBe(false);
});
