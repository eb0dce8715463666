import { expect, test, type APIRequestContext, type Browser, type Locator, type Page } from "@playwright/test";
import { demo, openWorkspace } from "../support/demo";

// Each test makes a workspace of its own: channels, invitations and direct
// messages never touch the demo workspaces.

test.setTimeout(120_000);

let counter = 0;
const unique = (label: string) => `${label}-${Date.now().toString(36)}${(counter += 1)}`;
const opened: Page[] = [];

test.afterEach(async () => {
  for (const page of opened.splice(0)) await page.context().close();
});

async function fixtureOrg(request: APIRequestContext): Promise<string> {
  const name = unique("Sidebar");
  const answer = await request.post("/__test/fixtures/org", {
    data: { name, members: [{ email: demo.ada, role: "owner" }, { email: demo.linus, role: "member" }] },
  });
  expect(answer.ok(), await answer.text()).toBe(true);
  return name;
}

async function open(browser: Browser, email: string, orgName: string): Promise<Page> {
  const page = await (await browser.newContext()).newPage();
  opened.push(page);
  await openWorkspace(page, email, orgName);
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  return page;
}

const conversations = (page: Page): Locator => page.getByRole("navigation", { name: "Conversations" });
const row = (page: Page, name: string): Locator => conversations(page).getByRole("button", { name, exact: true });

test("a private channel reaches its invited member live, follows a rename and leaves when deleted", async ({ browser, request }) => {
  const orgName = await fixtureOrg(request);
  const ada = await open(browser, demo.ada, orgName);
  const linus = await open(browser, demo.linus, orgName);
  const name = unique("plans");

  await conversations(ada).getByRole("button", { name: "Add channels" }).click();
  const dialog = ada.getByRole("dialog", { name: "Create Channel" });
  await expect(dialog.getByPlaceholder("e.g. team-announcements")).toBeFocused();
  await dialog.getByPlaceholder("e.g. team-announcements").fill(`  ${name} `);
  await dialog.getByLabel("Private").check();
  await dialog.getByRole("button", { name: "Create Channel" }).click();
  await expect(dialog).toHaveCount(0);
  await expect(ada.getByRole("heading", { name: `# ${name}` })).toBeVisible();
  await expect(row(linus, name)).toHaveCount(0);
  // Its own members only: one, not the workspace's two.
  await expect(ada.getByRole("img", { name: "1 member", exact: true })).toBeVisible();

  await ada.getByRole("button", { name: "Channel details" }).click();
  const panel = ada.getByRole("complementary", { name: "Channel Information" });
  await expect(panel.getByText("Members (1)")).toBeVisible();
  await panel.getByRole("button", { name: "Add Members" }).click();
  await panel.getByPlaceholder("Search members...").fill("torv");
  await panel.getByRole("button", { name: /Linus Torvalds/ }).click();
  await expect(panel.getByText("Members (2)")).toBeVisible();
  await expect(panel.getByText(demo.linus)).toBeVisible();

  // Linus's sidebar shows the channel without a reload.
  await row(linus, name).click();
  await expect(linus.getByRole("heading", { name: `# ${name}` })).toBeVisible();

  const renamed = `${name}-v2`;
  await panel.getByRole("button", { name: `#${name}` }).click();
  const field = panel.getByLabel("Channel name");
  await field.fill(renamed);
  await field.press("Enter");
  await expect(ada.getByRole("heading", { name: `# ${renamed}` })).toBeVisible();
  await expect(linus.getByRole("heading", { name: `# ${renamed}` })).toBeVisible();
  await expect(row(linus, renamed)).toBeVisible();

  await panel.getByRole("button", { name: "Delete Channel" }).click();
  const confirm = ada.getByRole("dialog", { name: "Delete Channel?" });
  await expect(confirm).toContainText(`Are you sure you want to delete #${renamed}? This action cannot be undone.`);
  await confirm.getByRole("button", { name: "Delete Channel" }).click();
  await expect(ada.getByRole("heading", { name: "# general" })).toBeVisible();
  await expect(panel).toHaveCount(0);
  // Linus had it open: he lands on general.
  await expect(linus.getByRole("heading", { name: "# general" })).toBeVisible();
  await expect(row(linus, renamed)).toHaveCount(0);
});

test("a direct message started from a dimmed member row reaches the other member", async ({ browser, request }) => {
  const orgName = await fixtureOrg(request);
  const ada = await open(browser, demo.ada, orgName);
  const linus = await open(browser, demo.linus, orgName);
  const directMessages = conversations(ada).getByRole("region", { name: "Direct messages" });
  // Oneself is never offered.
  await expect(directMessages.getByRole("button", { name: "Ada Lovelace", exact: true })).toHaveCount(0);

  await directMessages.getByRole("button", { name: "Linus Torvalds", exact: true }).click();
  await expect(ada.getByRole("heading", { name: "Linus Torvalds", exact: true, level: 1 })).toBeVisible();
  // The member now appears once: as the conversation, not also dimmed.
  await expect(directMessages.getByRole("button", { name: "Linus Torvalds", exact: true })).toHaveCount(1);
  const text = unique("hello linus");
  const composer = ada.getByLabel("Message Linus Torvalds");
  await expect(composer).toBeEnabled();
  await composer.fill(text);
  await composer.press("Enter");

  // The conversation itself arrives live, not the dimmed row Linus had before.
  await conversations(linus).locator("button[data-dm-id]", { hasText: "Ada Lovelace" }).click();
  await expect(linus.getByRole("heading", { name: "Ada Lovelace", exact: true, level: 1 })).toBeVisible();
  await expect(linus.getByText(text)).toBeVisible();
});

test("narrow windows open the sidebar as a sheet from every view, wide ones fold it and remember it in a cookie", async ({ browser, request }) => {
  const orgName = await fixtureOrg(request);
  const ada = await open(browser, demo.ada, orgName);

  // Wide: the shortcut folds the sidebar and the cookie follows.
  await ada.getByRole("heading", { name: "# general" }).click();
  await ada.keyboard.press("Control+b");
  await expect(row(ada, "general")).toBeHidden();
  expect(await ada.evaluate(() => document.cookie)).toContain("sidebar_state=false");
  await ada.keyboard.press("Control+b");
  await expect(row(ada, "general")).toBeVisible();
  expect(await ada.evaluate(() => document.cookie)).toContain("sidebar_state=true");
  // In the composer the same keys are the editor's, not the sidebar's.
  await ada.getByLabel("Message #general").press("Control+b");
  await expect(row(ada, "general")).toBeVisible();

  await ada.setViewportSize({ width: 700, height: 800 });
  const sheet = ada.getByRole("dialog", { name: "Sidebar" });
  await expect(row(ada, "general")).toBeHidden();
  await ada.getByRole("button", { name: "Open sidebar" }).click();
  await expect(sheet).toBeVisible();
  await sheet.getByRole("button", { name: "Home" }).click();
  await ada.keyboard.press("Escape");
  await expect(sheet).toHaveCount(0);

  // Home has its own way back to the sidebar, and the shortcut works there too.
  await ada.getByRole("button", { name: "Open sidebar" }).click();
  await expect(sheet).toBeVisible();
  await ada.keyboard.press("Control+b");
  await expect(sheet).toHaveCount(0);
  await ada.keyboard.press("Control+b");
  await expect(sheet).toBeVisible();
  await sheet.getByRole("button", { name: "general", exact: true }).click();
  await expect(sheet).toHaveCount(0);
  await expect(ada.getByRole("heading", { name: "# general" })).toBeVisible();
});
