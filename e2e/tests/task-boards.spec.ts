import { expect, test, type Locator, type Page } from "@playwright/test";
import { closeMembers, joinAs, uniqueText } from "../support/chat";
import { demo } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

// Two members signing in beside two other shards take a while on two cores.
test.setTimeout(120_000);

test.afterEach(async ({ request }, testInfo) => {
  await clearFaults(request);
  await closeMembers(testInfo);
});

/** A tasks request with the page's session, as the interface sends it. */
async function taskApi<T>(page: Page, method: string, path: string, body?: unknown): Promise<T> {
  return page.evaluate(
    async ({ method, path, body }) => {
      const headers: Record<string, string> = { Authorization: `Bearer ${localStorage.getItem("token")}` };
      if (body !== undefined) headers["Content-Type"] = "application/json";
      const answer = await fetch(`/chat${path}`, { method, headers, body: body === undefined ? undefined : JSON.stringify(body) });
      if (!answer.ok) throw new Error(`${method} ${path} answered ${answer.status}`);
      return (answer.status === 204 ? null : await answer.json()) as T;
    },
    { method, path, body },
  );
}

interface FreshBoard {
  boardId: string;
  name: string;
  lists: Record<string, string>;
  cards: Record<string, string>;
}

/** A board of its own for one test: lists in order, each with its cards. */
async function freshBoard(page: Page, lists: Record<string, string[]>): Promise<FreshBoard> {
  const name = uniqueText("Board");
  const { board } = await taskApi<{ board: { id: string } }>(page, "POST", "/task-boards", { name });
  const made: FreshBoard = { boardId: board.id, name, lists: {}, cards: {} };
  for (const [name, titles] of Object.entries(lists)) {
    const { list } = await taskApi<{ list: { id: string } }>(page, "POST", `/task-boards/${board.id}/lists`, { name });
    made.lists[name] = list.id;
    for (const title of titles) {
      const { card } = await taskApi<{ card: { id: string } }>(page, "POST", `/task-lists/${list.id}/cards`, { title });
      made.cards[title] = card.id;
    }
  }
  return made;
}

async function openBoard(page: Page, boardId: string): Promise<void> {
  await page.goto(`/?view=tasks&boardId=${boardId}`);
  await expect(page.getByRole("button", { name: "Back to boards" })).toBeVisible();
}

function list(page: Page, name: string): Locator {
  return page.getByRole("region", { name, exact: true });
}

function tile(scope: Page | Locator, title: string): Locator {
  return scope.locator("[data-card-id]").filter({ hasText: title });
}

async function titlesIn(page: Page, listName: string): Promise<string[]> {
  return list(page, listName).locator("[data-card-id]").allInnerTexts();
}

/** Presses on `source`, moves past the drag threshold, passes the waypoints and lets go at the last one. */
async function mouseDrag(page: Page, source: Locator, ...waypoints: { x: number; y: number }[]): Promise<void> {
  const from = await source.boundingBox();
  if (!from) throw new Error("nothing to drag");
  const start = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
  await page.mouse.move(start.x, start.y);
  await page.mouse.down();
  await page.mouse.move(start.x + 8, start.y + 8, { steps: 2 });
  for (const point of waypoints) await page.mouse.move(point.x, point.y, { steps: 12 });
  const last = waypoints[waypoints.length - 1] ?? start;
  await page.mouse.move(last.x + 1, last.y + 1);
  await page.mouse.up();
}

async function lowerPart(locator: Locator): Promise<{ x: number; y: number }> {
  const box = await locator.boundingBox();
  if (!box) throw new Error("no target");
  return { x: box.x + box.width / 2, y: box.y + box.height * 0.8 };
}

test("the demo launch board opens with its lists and a card's details", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  await ada.page.getByRole("button", { name: "Tasks", exact: true }).click();
  await ada.page.getByRole("button", { name: /Product launch/ }).click();
  for (const name of ["Backlog", "In progress", "Review", "Done"]) await expect(list(ada.page, name)).toBeVisible();
  await tile(ada.page, "Finalize onboarding flow").click();
  const dialog = ada.page.getByRole("dialog", { name: "Card details" });
  await expect(dialog.getByText("67%")).toBeVisible();
  await expect(dialog.getByText("onboarding-flow.pdf")).toBeVisible();
  await expect(dialog.getByText("Good call, a")).toBeVisible();
});

test("a card ada adds shows for grace live", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  const board = await freshBoard(ada.page, { "To do": [] });
  await openBoard(ada.page, board.boardId);
  await openBoard(grace.page, board.boardId);
  const title = uniqueText("Live card");
  await list(ada.page, "To do").getByRole("button", { name: "Add a card" }).click();
  const field = ada.page.getByLabel("Card title");
  await field.fill(title);
  await field.press("Enter");
  // The field stays open and empty for the next card.
  await expect(field).toHaveValue("");
  await expect(tile(list(grace.page, "To do"), title)).toBeVisible();
});

test("grace drags a card to another list with the mouse and ada sees it there", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  const board = await freshBoard(ada.page, { Left: ["Mover", "Stayer"], Right: ["Anchor"] });
  await openBoard(ada.page, board.boardId);
  await openBoard(grace.page, board.boardId);
  await mouseDrag(grace.page, tile(grace.page, "Mover"), await lowerPart(tile(grace.page, "Anchor")));
  await expect.poll(() => titlesIn(grace.page, "Right")).toEqual(["Anchor", "Mover"]);
  await expect.poll(() => titlesIn(ada.page, "Right")).toEqual(["Anchor", "Mover"]);
  await expect.poll(() => titlesIn(ada.page, "Left")).toEqual(["Stayer"]);
});

test("a keyboard drag survives a reload", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const board = await freshBoard(ada.page, { Queue: ["First", "Second", "Third"] });
  await openBoard(ada.page, board.boardId);
  const moves = ada.page.waitForResponse((answer) => answer.url().endsWith(`/task-cards/${board.cards.First}/move`));
  await tile(ada.page, "First").focus();
  // A keyboard user sees each step before the next key: the drag listens for its keys
  // only from the task after the one that started it, and a move shows after a drawing.
  const settled = () => ada.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  await ada.page.keyboard.press("Space");
  await expect(tile(ada.page, "First")).toHaveAttribute("aria-pressed", "true");
  await settled();
  // Picked up and not moved, the card is over its own place: nothing has shifted yet.
  await expect.poll(() => tile(ada.page, "Second").evaluate((element) => getComputedStyle(element).transform)).toMatch(/^(none|matrix\(1, 0, 0, 1, 0, 0\))$/);
  await ada.page.keyboard.press("ArrowDown");
  await settled();
  await ada.page.keyboard.press("Space");
  expect((await moves).status()).toBe(200);
  await expect.poll(() => titlesIn(ada.page, "Queue")).toEqual(["Second", "First", "Third"]);
  await ada.page.reload();
  await expect.poll(() => titlesIn(ada.page, "Queue")).toEqual(["Second", "First", "Third"]);
});

test("a card dropped outside any list stays where it was and nothing is sent", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const board = await freshBoard(ada.page, { Alone: ["Lonely"], Other: ["Someone"] });
  await openBoard(ada.page, board.boardId);
  const sent: string[] = [];
  ada.page.on("request", (request) => {
    if (request.url().includes("/task-cards/") || request.url().includes("/task-lists/")) sent.push(request.url());
  });
  const header = await ada.page.getByRole("button", { name: "Back to boards" }).boundingBox();
  const lonely = await tile(ada.page, "Lonely").boundingBox();
  if (!header || !lonely) throw new Error("no header");
  // Straight up out of the board, then along the header, so that no other list is ever under the card.
  const headerY = header.y + header.height / 2;
  await mouseDrag(ada.page, tile(ada.page, "Lonely"), { x: lonely.x + lonely.width / 2, y: headerY }, { x: header.x + 900, y: headerY });
  await expect.poll(() => titlesIn(ada.page, "Alone")).toEqual(["Lonely"]);
  await ada.page.waitForTimeout(300);
  expect(sent).toEqual([]);
});

test("a move the service refuses puts the card back and shows the error bar", async ({ browser, request }) => {
  const grace = await joinAs(browser, demo.grace);
  const board = await freshBoard(grace.page, { From: ["Bounced"], To: ["Target"] });
  await openBoard(grace.page, board.boardId);
  await injectFault(request, { path: `/chat/task-cards/${board.cards.Bounced}/move`, method: "POST", status: 500, count: 1 });
  await mouseDrag(grace.page, tile(grace.page, "Bounced"), await lowerPart(tile(grace.page, "Target")));
  await expect(grace.page.getByRole("button", { name: "Dismiss error" })).toBeVisible();
  await expect.poll(() => titlesIn(grace.page, "From")).toEqual(["Bounced"]);
  await expect.poll(() => titlesIn(grace.page, "To")).toEqual(["Target"]);
  await grace.page.getByRole("button", { name: "Dismiss error" }).click();
  await expect(grace.page.getByRole("button", { name: "Dismiss error" })).toHaveCount(0);
});

test("a comment the service refuses keeps its text", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  const board = await freshBoard(ada.page, { Talk: ["Discussed"] });
  await openBoard(ada.page, board.boardId);
  await tile(ada.page, "Discussed").click();
  const dialog = ada.page.getByRole("dialog", { name: "Card details" });
  await expect(dialog.getByText("No checklist items yet.")).toBeVisible();
  await injectFault(request, { path: `/chat/task-cards/${board.cards.Discussed}/comments`, method: "POST", status: 500, count: 1 });
  const text = uniqueText("Worth keeping");
  await dialog.getByLabel("Comment", { exact: true }).fill(text);
  await dialog.getByRole("button", { name: "Comment", exact: true }).click();
  await expect(dialog.getByRole("alert")).toBeVisible();
  await expect(dialog.getByLabel("Comment", { exact: true })).toHaveValue(text);
  await expect(dialog.locator("[data-comment-id]")).toHaveCount(0);
  // Sent again, it stays.
  await dialog.getByRole("button", { name: "Comment", exact: true }).click();
  await expect(dialog.locator("[data-comment-id]").filter({ hasText: text })).toBeVisible();
});

test("a board grace deletes while ada has it open sends ada to the gallery", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  const board = await freshBoard(ada.page, { Doomed: ["Gone soon"] });
  // Ada's first read of the board is overtaken by a second one (the window regaining
  // focus; the socket connecting does the same): the view must still count the board
  // as loaded once the newer read has answered.
  let reads = 0;
  let release!: () => void;
  const released = new Promise<void>((resolve) => (release = resolve));
  await ada.page.route(`**/chat/task-boards/${board.boardId}`, async (route) => {
    reads += 1;
    if (reads === 1) await released;
    await route.continue();
  });
  // Both open the board from the gallery: a page load per member costs seconds on a busy machine.
  await ada.page.getByRole("button", { name: "Tasks", exact: true }).click();
  await ada.page.getByRole("button", { name: board.name }).click();
  await expect.poll(() => reads).toBeGreaterThan(0);
  await ada.page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await expect.poll(() => reads).toBeGreaterThan(1);
  release();
  await expect(list(ada.page, "Doomed")).toBeVisible();
  await grace.page.getByRole("button", { name: "Tasks", exact: true }).click();
  await grace.page.getByRole("button", { name: board.name }).click();
  await grace.page.getByRole("button", { name: "Delete board" }).click();
  await grace.page.getByRole("button", { name: "Delete", exact: true }).click();
  await expect(ada.page.getByRole("heading", { name: "Tasks", exact: true })).toBeVisible();
  await expect(ada.page).not.toHaveURL(/boardId=/);
});
