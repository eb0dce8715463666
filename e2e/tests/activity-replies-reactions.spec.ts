import { expect, test, type Locator, type Page } from "@playwright/test";
import { closeMembers, expectAuthenticated, joinAs, messageWithText, send, uniqueText } from "../support/chat";
import { demo } from "../support/demo";

test.setTimeout(90_000);
test.afterEach(async ({}, testInfo) => {
  await closeMembers(testInfo);
});

async function action(item: Locator, name: string): Promise<void> {
  await item.hover();
  await item.getByRole("button", { name, exact: true }).click();
}

function activityCard(page: Page, text: string): Locator {
  return page.locator("[data-activity-id]").filter({ hasText: text });
}

test("a reaction and a thread reply from another member reach the author's feed", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  await expectAuthenticated(ada);
  await expectAuthenticated(grace);

  const text = uniqueText("Ada asks for feedback");
  await send(ada.page, "general", text);
  const graceItem = messageWithText(grace.page, text);
  await expect(graceItem).toBeVisible();
  await expect(graceItem).not.toHaveAttribute("data-message-id", /^temp-/);

  await action(graceItem, "React 👍");
  await expect(graceItem.getByTestId("reaction-chips")).toContainText("👍");
  await action(graceItem, "Start thread");
  const panel = grace.page.getByRole("complementary", { name: "Thread" });
  const reply = uniqueText("Grace answers");
  await panel.getByLabel("Reply in thread...").fill(reply);
  await panel.getByLabel("Reply in thread...").press("Enter");
  await expect(graceItem.getByTestId("thread-summary")).toContainText("1 reply");

  await ada.page.getByRole("navigation", { name: "Workspace" }).getByRole("button", { name: "Activity", exact: true }).click();
  await expect(ada.page.getByTestId("activity-skeleton")).toHaveCount(0);
  const reacted = activityCard(ada.page, text);
  await expect(reacted).toHaveCount(1);
  await expect(reacted).toContainText("Grace Hopper");
  await expect(reacted).toContainText("reacted 👍");
  await expect(reacted.getByLabel("Unread activity")).toBeVisible();
  const replied = activityCard(ada.page, reply);
  await expect(replied).toHaveCount(1);
  await expect(replied).toContainText("replied in a thread");
  await expect(replied).toContainText("#general");
});
