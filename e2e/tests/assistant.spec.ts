import { expect, test } from "@playwright/test";
import { channelId, closeMembers, joinAs, messageItems } from "../support/chat";
import { demo } from "../support/demo";

test.afterEach(async ({}, testInfo) => closeMembers(testInfo));

test("the assistant channel opens by address with its prompts; a prompt fills the composer and is sent", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const page = ada.page;
  await expect(page.getByRole("button", { name: "assistant", exact: true })).toHaveCount(0);
  const assistant = await channelId(page, "assistant");
  await page.goto(`/?channelId=${assistant}`);
  const panel = page.getByRole("complementary", { name: "AI Assistant" });
  await expect(panel.getByText("Quick prompts")).toBeVisible();
  await expect(page.getByRole("button", { name: "assistant", exact: true })).toHaveCount(0);
  const field = page.getByRole("textbox", { name: "Message #assistant", exact: true });
  await expect(field).not.toHaveAttribute("aria-disabled", "true");
  await field.fill("half a thought");
  await panel.getByRole("button", { name: "My mentions" }).click();
  const promptField = page.getByRole("textbox", { name: "Message #assistant", exact: true });
  await expect(promptField).toHaveText("Show me all my mentions from the last 24 hours");
  await promptField.press("End");
  await promptField.press("Enter");
  await expect(messageItems(page).filter({ hasText: "Show me all my mentions from the last 24 hours" }).last()).toBeVisible();
});
