import { expect, test, type APIRequestContext, type Page } from "@playwright/test";
import { signIn } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

// Workspaces without a plan, made for each test: choosing, paying on the
// sandbox page and coming back to payment verification change them for good.

// Each test signs in, visits the sandbox page and loads the interface up to
// four times; on a busy machine that outgrows the default budget.
test.describe.configure({ timeout: 120_000 });

let counter = 0;
const unique = () => `${Date.now().toString(36)}${(counter += 1)}`;

interface Fixture {
  name: string;
  owner: string;
  member: string;
}

async function planlessOrg(request: APIRequestContext, label: string): Promise<Fixture> {
  const tag = unique();
  const fixture = { name: `${label} ${tag}`, owner: `owner-${tag}@pay.test`, member: `member-${tag}@pay.test` };
  const answer = await request.post("/__test/fixtures/org", {
    data: {
      name: fixture.name,
      plan: null,
      members: [
        { email: fixture.owner, role: "owner", firstName: "Olive" },
        { email: fixture.member, role: "member", firstName: "Milo" },
      ],
    },
  });
  expect(answer.ok(), await answer.text()).toBe(true);
  return fixture;
}

/** Signs in and picks the workspace, which sends an owner to the plans. */
async function enter(page: Page, email: string, orgName: string): Promise<void> {
  await signIn(page, email);
  await page.getByRole("button", { name: new RegExp(orgName) }).click();
  await expect(page).toHaveURL(/\/select-plan$/);
}

async function choosePaidPlan(page: Page, planName: string): Promise<void> {
  await expect(page.getByRole("heading", { name: "Choose your plan" })).toBeVisible();
  await page.getByRole("article", { name: planName }).getByRole("button", { name: "Get Started" }).click();
  await expect(page).toHaveURL(/\/payments-sandbox\/checkout\//);
}

test.afterEach(async ({ request }) => {
  await clearFaults(request);
});

test("the owner pays on the sandbox page, keeps the checkout keys across the trip and enters the workspace", async ({ page, request }) => {
  const org = await planlessOrg(request, "Paying");
  await enter(page, org.owner, org.name);
  const team = page.getByRole("article", { name: "Team" });
  await expect(team.getByText("Most Popular")).toBeVisible();
  await expect(team.getByText("20% OFF")).toBeVisible();
  await expect(team.getByText("$15/month")).toBeVisible();
  await expect(page.getByRole("article", { name: "Hacker" }).getByRole("button", { name: "Get Started Free" })).toBeVisible();
  await expect(page.getByText("All prices in USD. Billed monthly.")).toBeVisible();

  await choosePaidPlan(page, "Team");
  await expect(page.getByText(org.name)).toBeVisible();
  await page.getByRole("button", { name: "Pay $12.00" }).click();

  await expect(page).toHaveURL(/\/payment-verification$/);
  await expect(page.getByRole("heading", { name: "Payment Successful!" })).toBeVisible();
  const keys = await page.evaluate(() => [sessionStorage.getItem("checkoutSessionId"), sessionStorage.getItem("checkoutPlanId")]);
  expect(keys[0]).toMatch(/^[0-9a-f-]{36}$/);
  expect(keys[1]).toBe("team");

  await page.getByRole("button", { name: "Continue to App" }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/);

  await page.getByRole("button", { name: "Open profile menu" }).click();
  await page.getByRole("menuitem", { name: "Logout" }).click();
  await expect(page).toHaveURL(/\/login/);
  expect(await page.evaluate(() => [sessionStorage.getItem("checkoutSessionId"), sessionStorage.getItem("checkoutPlanId")])).toEqual([null, null]);
});

test("a payment event refused twice is retried while verification keeps asking", async ({ page, request }) => {
  const org = await planlessOrg(request, "Retrying");
  await enter(page, org.owner, org.name);
  await choosePaidPlan(page, "Business");
  await injectFault(request, { path: "/main/billing/webhook", method: "POST", status: 503, count: 2 });
  await page.getByRole("button", { name: "Pay $29.00" }).click();

  await expect(page.getByText("Attempt 2 of 30")).toBeVisible();
  await expect(page.getByRole("heading", { name: "Payment Successful!" })).toBeVisible({ timeout: 15_000 });
});

test("a declined payment shows the failure and Try Again returns to the plans", async ({ page, request }) => {
  const org = await planlessOrg(request, "Declined");
  await enter(page, org.owner, org.name);
  await choosePaidPlan(page, "Team");
  await page.getByRole("button", { name: "Decline payment" }).click();

  await expect(page.getByRole("heading", { name: "Payment Failed" })).toBeVisible();
  await expect(page.getByText("Card was declined by the bank")).toBeVisible();
  await expect(page.getByText("Payment was cancelled.")).toHaveCount(0);
  await page.getByRole("button", { name: "Try Again" }).click();
  await expect(page).toHaveURL(/\/select-plan$/);
  await expect(page.getByRole("heading", { name: "Choose your plan" })).toBeVisible();
});

test("a member waits on the incomplete screen until an owner chooses the free plan", async ({ browser, page, request }) => {
  const org = await planlessOrg(request, "Waiting");
  await enter(page, org.member, org.name);
  await expect(page.getByRole("heading", { name: "Workspace setup is still incomplete" })).toBeVisible();
  await expect(page.getByRole("button", { name: "Refresh" })).toBeVisible();

  const ownerPage = await (await browser.newContext()).newPage();
  await enter(ownerPage, org.owner, org.name);
  await ownerPage.getByRole("article", { name: "Hacker" }).getByRole("button", { name: "Get Started Free" }).click();
  await expect(ownerPage).toHaveURL(/\/\?.*channelId=/);
  expect(await ownerPage.evaluate(() => sessionStorage.getItem("checkoutPlanId"))).toBeNull();
  await ownerPage.context().close();

  await page.getByRole("button", { name: "Refresh" }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/);
});
