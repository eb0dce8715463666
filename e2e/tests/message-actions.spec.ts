import { expect, test, type Locator, type Page } from "@playwright/test";
import { channelId, closeMembers, expectAuthenticated, joinAs, messageItems, messageWithText, openChannel, send, uniqueText } from "../support/chat";
import { demo } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

// Every test works on messages it posts itself, so the seeded demo content stays as it is.
test.setTimeout(90_000);
test.afterEach(async ({ request }, testInfo) => {
  await clearFaults(request);
  await closeMembers(testInfo);
});

async function action(item: Locator, name: string): Promise<void> {
  await item.hover();
  await item.getByRole("button", { name, exact: true }).click();
}

function chip(item: Locator, emoji: string): Locator {
  return item.getByTestId("reaction-chips").getByRole("button").filter({ hasText: emoji });
}

async function pair(browser: Parameters<typeof joinAs>[0]) {
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  await expectAuthenticated(linus);
  return { ada, linus };
}

async function postFresh(from: Page, others: Page[], label: string): Promise<string> {
  const text = uniqueText(label);
  await send(from, "general", text);
  for (const page of [from, ...others]) await expect(messageWithText(page, text)).toBeVisible();
  await expect(messageWithText(from, text)).not.toHaveAttribute("data-message-id", /^temp-/);
  return text;
}

test("reactions show live for both members, and a refused toggle rolls back", async ({ browser, request }) => {
  const { ada, linus } = await pair(browser);
  const text = await postFresh(ada.page, [linus.page], "React to this");
  const adaItem = messageWithText(ada.page, text);
  const linusItem = messageWithText(linus.page, text);

  await action(adaItem, "React 👍");
  await expect(chip(linusItem, "👍")).toHaveAttribute("title", "1 person reacted");
  await chip(linusItem, "👍").click();
  await expect(chip(adaItem, "👍")).toHaveAttribute("title", "2 people reacted");
  await expect(chip(adaItem, "👍")).toContainText("2");

  const general = await channelId(ada.page, "general");
  // The refusal is held back long enough for the optimistic chip to be seen on a busy machine.
  await injectFault(request, { path: `/chat/channels/${general}/reactions`, method: "POST", status: 500, count: 1, delayMs: 2500 });
  await action(adaItem, "React ✅");
  await expect(chip(adaItem, "✅")).toBeVisible();
  await expect(chip(adaItem, "✅")).toHaveCount(0);
  await expect.poll(() => ada.console.some((line) => line.startsWith("Failed to toggle reaction:"))).toBe(true);
  await expect(chip(linusItem, "✅")).toHaveCount(0);
  await expect(chip(adaItem, "👍")).toHaveAttribute("title", "2 people reacted");
});

test("an edit and a deletion show live for the other member", async ({ browser }) => {
  const { ada, linus } = await pair(browser);
  const text = await postFresh(ada.page, [linus.page], "Draft");
  const adaItem = messageWithText(ada.page, text);

  await action(adaItem, "Edit message");
  // Typing changes the item's text, so the editor is found by its label alone.
  const editor = ada.page.getByRole("textbox", { name: "Edit message..." });
  await expect(editor).toBeVisible();
  await editor.press("End");
  await editor.pressSequentially(" (final)");
  await editor.press("Enter");
  const edited = `${text} (final)`;
  await expect(messageWithText(linus.page, edited)).toContainText("(edited)");
  await expect(messageWithText(ada.page, edited)).toBeVisible();

  await action(messageWithText(ada.page, edited), "Delete message");
  const dialog = ada.page.getByRole("dialog", { name: "Delete Message" });
  await expect(dialog).toContainText("Are you sure you want to delete this message? This action cannot be undone.");
  await dialog.getByRole("button", { name: "Delete", exact: true }).click();
  await expect(dialog).toHaveCount(0);
  await expect(messageWithText(linus.page, edited)).toHaveCount(0);
  await expect(messageWithText(ada.page, edited)).toHaveCount(0);
});

test("a reply from one member shows once in the other's open thread, and the summary counts it", async ({ browser }) => {
  const { ada, linus } = await pair(browser);
  const text = await postFresh(ada.page, [linus.page], "Thread starter");
  await action(messageWithText(ada.page, text), "Start thread");
  const adaPanel = ada.page.getByRole("complementary", { name: "Thread" });
  await expect(adaPanel.getByText("No replies yet")).toBeVisible();

  await action(messageWithText(linus.page, text), "Start thread");
  const linusPanel = linus.page.getByRole("complementary", { name: "Thread" });
  const reply = uniqueText("Linus replies");
  await linusPanel.getByLabel("Reply in thread...").fill(reply);
  await linusPanel.getByLabel("Reply in thread...").press("Enter");
  await expect(linusPanel.getByText(reply, { exact: true })).toHaveCount(1);

  await expect(adaPanel.getByText(reply, { exact: true })).toHaveCount(1);
  await expect(adaPanel.getByText("1 reply", { exact: true })).toBeVisible();
  await expect(messageWithText(ada.page, text).getByTestId("thread-summary")).toContainText("1 reply");
  await adaPanel.getByRole("button", { name: "Close thread" }).click();
  await expect(adaPanel).toHaveCount(0);
});

test("a pin shows for both members and the title bar's button brings it into view", async ({ browser }) => {
  const { ada, linus } = await pair(browser);
  const text = await postFresh(ada.page, [linus.page], "Pin this");
  await action(messageWithText(ada.page, text), "Pin message");
  for (const page of [ada.page, linus.page]) await expect(messageWithText(page, text).getByTestId("pin-mark")).toBeVisible();
  const pinButton = linus.page.getByRole("button", { name: /pinned messages?$/ });
  await expect(pinButton).toBeVisible();
  await pinButton.click();
  await expect(messageWithText(linus.page, text)).toHaveAttribute("data-highlighted", "true");
  await expect(messageWithText(linus.page, text)).toBeInViewport();

  await action(messageWithText(linus.page, text), "Unpin message");
  for (const page of [ada.page, linus.page]) await expect(messageWithText(page, text).getByTestId("pin-mark")).toHaveCount(0);
});

test("a bookmark and its removal survive a reload", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const text = await postFresh(ada.page, [], "Keep this");
  await action(messageWithText(ada.page, text), "Bookmark message");
  await expect(messageWithText(ada.page, text).getByTestId("bookmark-mark")).toBeVisible();
  await expect.poll(async () => (await bookmarkedTexts(ada.page)).some((entry) => entry.includes(text))).toBe(true);
  await ada.page.reload();
  await openChannel(ada.page, "general");
  await expect(messageWithText(ada.page, text).getByTestId("bookmark-mark")).toBeVisible();

  await action(messageWithText(ada.page, text), "Remove bookmark");
  await expect(messageWithText(ada.page, text).getByTestId("bookmark-mark")).toHaveCount(0);
  await expect.poll(async () => (await bookmarkedTexts(ada.page)).some((entry) => entry.includes(text))).toBe(false);
  await ada.page.reload();
  await openChannel(ada.page, "general");
  await expect(messageWithText(ada.page, text)).toBeVisible();
  await expect(messageWithText(ada.page, text).getByTestId("bookmark-mark")).toHaveCount(0);
});

async function bookmarkedTexts(page: Page): Promise<string[]> {
  return page.evaluate(async () => {
    const answer = await fetch("/chat/bookmarks", { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const { bookmarks } = (await answer.json()) as { bookmarks: { message_text: string }[] };
    return bookmarks.map((bookmark) => bookmark.message_text);
  });
}

test("both members vote in a poll and see their own vote and the counts", async ({ browser }) => {
  const { ada, linus } = await pair(browser);
  await openChannel(ada.page, "random");
  await openChannel(linus.page, "random");
  const question = uniqueText("Which editor");
  const random = await channelId(ada.page, "random");
  const created = await ada.page.evaluate(
    async ({ channel, text }) => {
      const answer = await fetch(`/chat/channels/${channel}/polls`, {
        method: "POST",
        headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
        body: JSON.stringify({ question: text, options: ["Vim", "Emacs"] }),
      });
      return answer.status;
    },
    { channel: random, text: question },
  );
  expect(created).toBe(201);
  const adaPoll = messageItems(ada.page).filter({ hasText: question });
  const linusPoll = messageItems(linus.page).filter({ hasText: question });
  await expect(adaPoll).toBeVisible();
  await expect(linusPoll).toBeVisible();

  await adaPoll.getByTestId("poll-option-1").getByRole("button", { name: "Vote" }).click();
  await expect(adaPoll.getByTestId("poll-option-1").getByRole("button")).toHaveText("Voted");
  await linusPoll.getByTestId("poll-option-2").getByRole("button", { name: "Vote" }).click();
  await expect(linusPoll.getByTestId("poll-option-2").getByRole("button")).toHaveText("Voted");
  for (const poll of [adaPoll, linusPoll]) {
    await expect(poll.getByTestId("poll-option-1")).toContainText("50% (1 vote)");
    await expect(poll.getByTestId("poll-option-2")).toContainText("50% (1 vote)");
  }
  await expect(linusPoll.getByTestId("poll-option-1").getByRole("button")).toHaveText("Vote");
});
