import { expect, test } from "@playwright/test";
import { demo, openWorkspace, signIn } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

test.afterEach(async ({ request }) => {
  await clearFaults(request);
});

test("the chooser lists both organizations with roles and opens one on general", async ({ page }) => {
  await signIn(page, demo.ada);
  const demoCo = page.getByRole("button", { name: /Demo Co/ });
  const orbit = page.getByRole("button", { name: /Orbit Labs/ });
  await expect(demoCo).toContainText("Owner");
  await expect(orbit).toContainText("Member");

  await demoCo.click();
  await expect(page).toHaveURL(/\/\?.*channelId=/);
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  const channelId = new URL(page.url()).searchParams.get("channelId");
  const generalId = await page.evaluate(async (id) => {
    const answer = await fetch("/chat/channels", { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const { channels } = (await answer.json()) as { channels: { id: string; name: string }[] };
    return channels.find((c) => c.name === "general")?.id === id ? id : null;
  }, channelId);
  expect(generalId).toBe(channelId);
});

test("the rail switches to the other organization through the splash", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  const demoOrg = await page.evaluate(() => localStorage.getItem("orgId"));

  // Hold the switch answer long enough to see the splash.
  await injectFault(page.request, { path: "/main/auth/switch-org", delayMs: 2000, count: 1 });
  await page.getByRole("button", { name: "Switch to Orbit Labs" }).click();
  await expect(page.locator("#org-switch-splash")).toContainText("Switching to Orbit Labs...");

  await expect(page.locator("#org-switch-splash")).toBeHidden();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Switch to Orbit Labs" })).toBeVisible();
  await expect(page.getByText("launch").first()).toBeVisible();
  const orbitOrg = await page.evaluate(() => localStorage.getItem("orgId"));
  expect(orbitOrg).not.toBeNull();
  expect(orbitOrg).not.toBe(demoOrg);
  expect(await page.evaluate(() => localStorage.getItem("orgSwitching"))).toBeNull();
});

test("a channel list answered 503 twice is retried and the workspace loads", async ({ page }) => {
  await signIn(page, demo.ada);
  await injectFault(page.request, { path: "/chat/channels", status: 503, count: 2 });
  const answers: number[] = [];
  page.on("response", (r) => {
    if (new URL(r.url()).pathname === "/chat/channels" && r.request().method() === "GET") answers.push(r.status());
  });
  await page.getByRole("button", { name: /Demo Co/ }).click();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  expect(answers.slice(0, 3)).toEqual([503, 503, 200]);
  await expect(page.getByText("Workspace failed to load")).toHaveCount(0);
});

test("a channel list answered 400 shows the error screen and Try Again recovers", async ({ page }) => {
  await signIn(page, demo.ada);
  // Two: the socket's first authentication reloads the channel list as well.
  await injectFault(page.request, { path: "/chat/channels", status: 400, count: 2 });
  await page.getByRole("button", { name: /Demo Co/ }).click();
  await expect(page.getByText("Workspace failed to load")).toBeVisible();
  await expect(page.getByText("We could not load this workspace right now.")).toBeVisible();

  await page.getByRole("button", { name: "Try Again" }).click();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
  await expect(page.getByText("Workspace failed to load")).toHaveCount(0);
});

test("an unknown channelId in the address falls back to general", async ({ page }) => {
  await openWorkspace(page, demo.ada, "Demo Co");
  const generalId = new URL(page.url()).searchParams.get("channelId");
  await page.goto("/?channelId=no-such-channel");
  await expect(page).toHaveURL(new RegExp(`channelId=${generalId}`));
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
});

test("a member of only one organization does not see the other one", async ({ page }) => {
  await signIn(page, demo.linus);
  await expect(page.getByRole("button", { name: /Demo Co/ })).toContainText("Member");
  await expect(page.getByRole("button", { name: /Orbit Labs/ })).toHaveCount(0);
});
