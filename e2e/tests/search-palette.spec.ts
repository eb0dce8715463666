import { expect, test, type Page } from "@playwright/test";
import { channelId, composer, openChannel } from "../support/chat";
import { demo, openWorkspace } from "../support/demo";

// The command palette against the demo workspace (read-only): the quick switcher,
// message search landing on a message deep in the history channel, and what each
// member's search may show.

function palette(page: Page) {
  return page.getByRole("dialog", { name: "Search" });
}

function paletteField(page: Page) {
  return palette(page).getByRole("combobox", { name: "Search" });
}

/** The result rows once a message search has answered. */
function resultRows(page: Page) {
  return palette(page).getByRole("listbox", { name: "Messages" }).getByRole("option");
}

async function searchMessages(page: Page, query: string): Promise<void> {
  await page.keyboard.press("Control+k");
  await expect(paletteField(page)).toBeFocused();
  await paletteField(page).fill(query);
  const entry = palette(page).getByRole("option", { name: `Search messages for ${query}` });
  await entry.click();
  await expect(palette(page).getByRole("listbox", { name: "Messages" })).toBeVisible();
  await expect(palette(page).getByText("Searching…")).toHaveCount(0);
}

test("Ctrl+K from the composer finds a word deep in the history and opens it lit at its message; part of a channel's name switches to it", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  const history = await channelId(page, "history");
  await openChannel(page, "general");

  // The sidebar's button opens the palette too; Escape closes it.
  await page.getByRole("button", { name: "Search Demo Co" }).click();
  await expect(palette(page)).toBeVisible();
  await expect(palette(page).getByRole("listbox", { name: "Recent conversations" })).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(palette(page)).toHaveCount(0);

  // Message #1234 of 5,000 lies thousands of messages above the newest.
  await composer(page, "general").click();
  await searchMessages(page, "1234");
  await expect(resultRows(page)).toHaveCount(1);
  await expect(resultRows(page).first()).toContainText("#history");
  await expect(resultRows(page).first().locator("mark")).toHaveText("1234");
  await page.keyboard.press("Enter");
  await expect(palette(page)).toHaveCount(0);
  await expect(page).toHaveURL(new RegExp(`channelId=${history}`));
  const lit = page.locator('[data-message-id][data-highlighted="true"]');
  await expect(lit).toContainText("(#1234)");
  // The light lasts two seconds; the message itself stays in view after it.
  const found = page.locator("[data-message-id]").filter({ hasText: "(#1234)" });
  await expect(found).toBeInViewport();

  // Ada reads leadership: its message is found there.
  await searchMessages(page, "budget review");
  await expect(resultRows(page).filter({ hasText: "#leadership" })).toHaveCount(1);
  await page.keyboard.press("Escape");

  await page.keyboard.press("Control+k");
  await paletteField(page).fill("gene");
  await expect(palette(page).getByRole("option").first()).toHaveAttribute("aria-selected", "true");
  await expect(palette(page).getByRole("option").first()).toHaveText(/^general/);
  await page.keyboard.press("Enter");
  await expect(palette(page)).toHaveCount(0);
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();

  // Back into the history channel, which this session has open in its cache: the
  // result still lands on its message, lit.
  await searchMessages(page, "1234");
  await page.keyboard.press("Enter");
  await expect(page).toHaveURL(new RegExp(`channelId=${history}`));
  await expect(lit).toContainText("(#1234)");
  await expect(found).toBeInViewport();
});

test("linus's search never shows leadership's messages", async ({ page }) => {
  await openWorkspace(page, demo.linus, "Demo Co");
  await searchMessages(page, "budget");
  // The budget files shared in public channels are found...
  await expect(resultRows(page).first()).toBeVisible();
  // ...leadership's message about the budget is not.
  await expect(resultRows(page).filter({ hasText: "#leadership" })).toHaveCount(0);
  await expect(resultRows(page).filter({ hasText: "Budget review" })).toHaveCount(0);

  await paletteField(page).fill("budget review");
  await expect(palette(page).getByText('No messages match "budget review"')).toBeVisible();
  await expect(resultRows(page)).toHaveCount(0);
});
