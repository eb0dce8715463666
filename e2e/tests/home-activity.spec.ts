import { expect, test, type Locator, type Page } from "@playwright/test";
import { channelId, closeMembers, joinAs, uniqueText } from "../support/chat";
import { demo } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

test.setTimeout(90_000);
test.afterEach(async ({ request }, testInfo) => {
  await clearFaults(request);
  await closeMembers(testInfo);
});

function navEntry(page: Page, name: "Home" | "Activity"): Locator {
  return page.getByRole("navigation", { name: "Workspace" }).getByRole("button", { name, exact: true });
}

function activityCards(page: Page): Locator {
  return page.locator("[data-activity-id]");
}

async function openActivity(page: Page): Promise<void> {
  await navEntry(page, "Activity").click();
  await expect(page.getByRole("heading", { name: "Activity" })).toBeVisible();
  await expect(page.getByTestId("activity-skeleton")).toHaveCount(0);
}

async function openPosts(page: Page): Promise<void> {
  await navEntry(page, "Home").click();
  await page.getByRole("tab", { name: /Posts/ }).click();
  await expect(page.getByRole("heading", { name: "Posts", exact: true })).toBeVisible();
}

/** Posts a message with a mention span, as the composer writes it, from the page's own session. */
async function postMention(page: Page, channel: string, userId: string, label: string, words: string): Promise<void> {
  const status = await page.evaluate(
    async ({ channel, html }) => {
      const answer = await fetch(`/chat/channels/${channel}/messages`, {
        method: "POST",
        headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
        body: JSON.stringify({ text: html }),
      });
      return answer.status;
    },
    {
      channel,
      html: `<p><span class="mention" data-type="mention" data-id="${userId}" data-label="${label}" data-mention-suggestion-char="@">@${label}</span> ${words}</p>`,
    },
  );
  expect(status).toBe(201);
}

async function writePost(page: Page, title: string, body: string): Promise<Locator> {
  await page.getByRole("button", { name: "New Post" }).click();
  const dialog = page.getByRole("dialog", { name: "Create New Post" });
  await dialog.getByLabel("Title").fill(title);
  await dialog.getByRole("textbox", { name: "Write your post content..." }).click();
  await page.keyboard.type(body);
  return dialog;
}

test("a mention shows unread in the feed, reads as read after reopening, and opens its channel", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  const general = await channelId(ada.page, "general");
  const adaId = await ada.page.evaluate(() => localStorage.getItem("userId"));
  const words = uniqueText("could you review the roadmap");
  await postMention(grace.page, general, adaId!, "Ada Lovelace", words);

  await openActivity(ada.page);
  const card = activityCards(ada.page).filter({ hasText: words });
  await expect(card).toHaveCount(1);
  await expect(card).toContainText("Grace Hopper");
  await expect(card).toContainText("mentioned you");
  await expect(card).toContainText("#general");
  await expect(card.getByLabel("Unread activity")).toBeVisible();

  // Shown once: the service now holds it as read, the next opening shows that.
  await navEntry(ada.page, "Home").click();
  await openActivity(ada.page);
  await expect(card).toHaveCount(1);
  await expect(card.getByLabel("Unread activity")).toHaveCount(0);

  await card.click();
  await expect(ada.page.getByRole("heading", { name: "# general" })).toBeVisible();
  await expect(ada.page).toHaveURL(new RegExp(`channelId=${general}`));
});

test("scrolling the feed loads every page and ends with the caught-up line", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  await openActivity(ada.page);
  await expect(activityCards(ada.page)).toHaveCount(30);
  const list = ada.page.getByTestId("activity-scroll");
  const caughtUp = ada.page.getByText("You're caught up.");
  for (let round = 0; round < 10 && !(await caughtUp.isVisible()); round += 1) {
    await list.evaluate((element) => element.scrollTo(0, element.scrollHeight));
    await ada.page.waitForTimeout(500);
  }
  await expect(caughtUp).toBeVisible();
  const count = await activityCards(ada.page).count();
  expect(count).toBeGreaterThan(60);
  const ids = await activityCards(ada.page).evaluateAll((cards) => cards.map((card) => card.getAttribute("data-activity-id")));
  expect(new Set(ids).size).toBe(ids.length);
  expect(ada.console).toContain("[InfiniteScroll] Debounce complete, loading more...");
});

test("another member comments on a new post without the author's tools", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const title = uniqueText("Launch notes");
  await openPosts(ada.page);
  const dialog = await writePost(ada.page, title, "Everything we learned this week.");
  await dialog.getByRole("button", { name: "Create Post" }).click();
  await expect(dialog).toHaveCount(0);
  const adaCard = ada.page.getByRole("button", { name: title });
  await expect(adaCard).toBeVisible();
  await adaCard.click();
  await expect(ada.page.getByRole("button", { name: "Post actions" })).toBeVisible();

  const linus = await joinAs(browser, demo.linus);
  await openPosts(linus.page);
  await linus.page.getByRole("button", { name: title }).click();
  await expect(linus.page.getByRole("heading", { name: title })).toBeVisible();
  await expect(linus.page.getByText("Everything we learned this week.")).toBeVisible();
  await expect(linus.page.getByText("No comments yet. Be the first to comment!")).toBeVisible();
  await expect(linus.page.getByRole("button", { name: "Post actions" })).toHaveCount(0);

  const comment = uniqueText("Great write-up");
  await linus.page.getByPlaceholder("Add a comment...").fill(comment);
  await linus.page.getByRole("button", { name: "Post", exact: true }).click();
  await expect(linus.page.getByText(comment)).toBeVisible();
  await expect(linus.page.getByRole("heading", { name: "Comments (1)" })).toBeVisible();
  await expect(linus.page.getByPlaceholder("Add a comment...")).toHaveValue("");

  await linus.page.getByRole("button", { name: "Back to Posts" }).click();
  await expect(linus.page.getByRole("button", { name: title })).toBeVisible();
});

test("a failed post creation keeps the typed post and the list", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  await openPosts(ada.page);
  await expect(ada.page.getByRole("list", { name: "Posts" })).toBeVisible();
  const title = uniqueText("Draft that must survive");
  const dialog = await writePost(ada.page, title, "Words worth keeping.");
  await injectFault(request, { path: "/main/posts", method: "POST", status: 500, count: 1 });
  await dialog.getByRole("button", { name: "Create Post" }).click();

  await expect(dialog.getByRole("alert")).toHaveText("Failed to create post");
  await expect(dialog.getByLabel("Title")).toHaveValue(title);
  await expect(dialog.getByText("Words worth keeping.")).toBeVisible();
  expect(ada.console.some((line) => line.startsWith("Failed to create post:"))).toBe(true);

  // The second try goes through with the same text, and the list was there all along.
  await dialog.getByRole("button", { name: "Create Post" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(ada.page.getByRole("button", { name: title })).toBeVisible();
  await expect(ada.page.getByRole("list", { name: "Posts" })).toBeVisible();
});
