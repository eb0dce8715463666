import { expect, test, type Page } from "@playwright/test";
import { closeMembers, joinAs, openChannel } from "../support/chat";
import { demo } from "../support/demo";

// Two members, a consent round trip and a route editor beside the other shard on two cores.
test.setTimeout(180_000);
test.afterEach(async ({}, testInfo) => {
  await closeMembers(testInfo);
});

async function openApps(page: Page): Promise<void> {
  await page.getByRole("navigation", { name: "Workspace" }).getByRole("button", { name: "Apps", exact: true }).click();
  await expect(page.getByRole("heading", { name: "Available apps" })).toBeVisible();
}

/** The id of the member's GitHub connection for `login`, read with the page's own session. */
async function connectionId(page: Page, login: string): Promise<string> {
  return page.evaluate(async (account) => {
    const answer = await fetch("/chat/apps/installations", { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const body = (await answer.json()) as { installations: { id: string; provider: string; externalAccountLogin?: string }[] };
    return body.installations.find((c) => c.provider === "github" && c.externalAccountLogin === account)?.id ?? "";
  }, login);
}

test("ada connects GitHub through the consent page, routes it to engineering, and a push shows live for grace", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  await openChannel(grace.page, "engineering");
  const page = ada.page;

  await openApps(page);
  const card = page.getByRole("article", { name: "GitHub" });
  await card.getByRole("button", { name: "Add GitHub connection" }).click();
  // The provider's consent page, with the account prefilled from the e-mail.
  await expect(page.getByRole("heading", { name: "GitHub" })).toBeVisible();
  await expect(page.getByLabel("Account")).toHaveValue(demo.ada);
  await page.getByLabel("Account").fill("ada-e2e");
  await page.getByRole("button", { name: "Authorize" }).click();

  await expect(page.getByText("GitHub connection is ready. Create a route next.")).toBeVisible();
  await expect(page.getByRole("tab", { name: "Connections" })).toHaveAttribute("aria-selected", "true");
  const address = new URL(page.url());
  expect(address.searchParams.get("view")).toBe("apps");
  for (const name of ["installation_id", "setup_action", "state"]) expect(address.searchParams.has(name)).toBe(false);
  expect(await page.evaluate(() => sessionStorage.getItem("corvane.github.installState"))).toBeNull();

  // The new connection is the one selected, not the one the demo already has.
  await expect(page.getByRole("region", { name: "GitHub routes" }).getByText("ada-e2e", { exact: true })).toBeVisible();
  await page.getByRole("button", { name: "Add new route" }).click();
  const settings = page.getByRole("form", { name: "Route settings" });
  await settings.getByLabel("Destination channel").selectOption({ label: "#engineering" });
  await expect(settings.getByText("3 selected")).toBeVisible();
  await settings.getByRole("button", { name: "Save route" }).click();
  await expect(page.getByText("GitHub route saved.")).toBeVisible();
  await expect(page.getByText("Selected route")).toBeVisible();

  const id = await connectionId(page, "ada-e2e");
  expect(id).not.toBe("");
  const pushes = grace.page.getByText("ada-e2e pushed to ada-e2e/corvane-web");
  const before = await pushes.count();
  const sent = await request.post("/sim/github/events", { data: { installationId: id, resourceId: "1001", event: "push" } });
  expect(sent.status()).toBe(200);
  expect((await sent.json()) as unknown).toEqual({ delivered: 1 });
  await expect(pushes).toHaveCount(before + 1);
});

test("a forged Google Drive return sends nothing and keeps its parameters", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const page = ada.page;
  const completions: string[] = [];
  page.on("request", (req) => {
    if (req.url().includes("/apps/google-drive/complete")) completions.push(req.url());
  });
  await page.evaluate(() => sessionStorage.setItem("corvane.googleDrive.installState", "the-real-state"));
  const url = new URL(page.url());
  url.searchParams.set("view", "apps");
  url.searchParams.set("code", "stolen-code");
  url.searchParams.set("state", "forged-state");
  await page.goto(url.toString());
  await expect(page.getByRole("heading", { name: "Available apps" })).toBeVisible();
  await expect(page.getByRole("article", { name: "Google Drive" })).toBeVisible();
  await expect(page.getByText("Loading apps")).toHaveCount(0);
  expect(completions).toEqual([]);
  await expect(page.getByText("Finishing setup")).toHaveCount(0);
  expect(new URL(page.url()).searchParams.get("state")).toBe("forged-state");
});
