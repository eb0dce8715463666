import { expect, test } from "@playwright/test";
import { channelId, closeMembers, joinAs, messageItems } from "../support/chat";
import { demo } from "../support/demo";

test.afterEach(async ({}, testInfo) => closeMembers(testInfo));

// Seeded in the design channel (Ada and Margaret) a couple of hours ago.
const seededLinks = ["https://www.figma.com/file/corvane-onboarding", "https://m3.material.io/styles/motion/overview", "https://lucide.dev/icons/"];
const figmaMessage = "0d000000-0000-4000-9208-a00000000001";

test("'Shared links' in Ada's assistant conversation answers with the seeded links, each opening its message", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const page = ada.page;
  const assistant = await channelId(page, "assistant");
  await page.goto(`/?channelId=${assistant}`);
  const panel = page.getByRole("complementary", { name: "AI Assistant" });
  await expect(panel.getByText("Answers come from your workspace's own messages and files.")).toBeVisible();
  // Her two earlier questions are there with their answers.
  await expect(messageItems(page).filter({ hasText: "Channel activity this week" }).first()).toBeAttached();

  await panel.getByRole("button", { name: "Shared links" }).click();
  const field = page.getByRole("textbox", { name: "Message #assistant", exact: true });
  await expect(field).toHaveText("Show me all links shared in the last 7 days");
  await field.press("End");
  await field.press("Enter");

  const answer = messageItems(page).filter({ hasText: "Links shared in the last 7 days" }).last();
  await expect(answer).toBeVisible();
  for (const link of seededLinks) await expect(answer.getByRole("link", { name: link, exact: true })).toHaveAttribute("href", link);
  const opens = await answer.getByRole("link", { name: "Open message" }).evaluateAll((links) => links.map((link) => link.getAttribute("href") ?? ""));
  const href = opens.find((address) => new URL(address).searchParams.get("messageId") === figmaMessage);
  expect(href).toBeDefined();
  const target = new URL(href!);

  // The button's address opens the design channel on that message, lit.
  await page.goto(target.pathname + target.search);
  await expect(page.locator(`[data-message-id="${figmaMessage}"]`)).toHaveAttribute("data-highlighted", "true");
  await expect(page).not.toHaveURL(/messageId=/);
});
