import { expect, test, type Page } from "@playwright/test";
import { closeMembers, joinAs } from "../support/chat";
import { demo } from "../support/demo";

test.setTimeout(90_000);
test.afterEach(async ({}, testInfo) => {
  await closeMembers(testInfo);
});

function cards(page: Page) {
  return page.locator("[data-file-id]");
}

test("search applies once, Load More appends, and a card opens its channel", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const page = ada.page;
  const searches: string[] = [];
  page.on("request", (req) => {
    const url = new URL(req.url());
    if (url.pathname.endsWith("/main/files") && url.searchParams.has("searchQuery")) searches.push(url.searchParams.get("searchQuery") ?? "");
  });

  await page.getByRole("navigation", { name: "Workspace" }).getByRole("button", { name: "Files", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Files" })).toBeVisible();
  await expect(cards(page)).toHaveCount(20);
  await page.getByRole("button", { name: "Load More" }).click();
  await expect(cards(page)).toHaveCount(40);

  // An image previews in the interface's image viewer.
  const imageCard = cards(page).filter({ has: page.locator('button[aria-label="Preview image"]') }).first();
  await imageCard.hover();
  await imageCard.getByRole("button", { name: "Preview image" }).click();
  await expect(page.getByTestId("image-viewer")).toBeVisible();
  await expect(page.getByTestId("image-viewer").getByRole("img")).toBeVisible();
  await page.keyboard.press("Escape");
  await expect(page.getByTestId("image-viewer")).toHaveCount(0);

  await page.getByPlaceholder("Search files by name...").fill("roadmap");
  await expect(page.getByRole("listitem", { name: "roadmap-q3.pdf" })).toBeVisible();
  await expect.poll(() => searches).toEqual(["roadmap"]);
  const names = await cards(page).evaluateAll((items) => items.map((item) => item.getAttribute("aria-label") ?? ""));
  expect(names.length).toBeGreaterThan(0);
  for (const name of names) expect(name.toLowerCase()).toContain("roadmap");

  await page.getByRole("listitem", { name: "roadmap-q3.pdf" }).getByText("roadmap-q3.pdf").click();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  expect(new URL(page.url()).searchParams.get("channelId")).toBe("0d000000-0000-4000-8000-000000000201");
});
