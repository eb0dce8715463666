import { expect, test, type APIRequestContext } from "@playwright/test";
import { demoPassword } from "../support/demo";

// Sign-ups make fresh accounts and workspaces; invitations come from fixture
// organizations, never the demo ones.

test.setTimeout(90_000);

const unique = () => `${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;

async function mailedInviteLink(request: APIRequestContext, email: string): Promise<string> {
  const answer = (await (await request.get(`/__test/mail?to=${encodeURIComponent(email)}`)).json()) as { mails: { body: string }[] };
  const link = /(https?:\/\/\S+\?inviteToken=[A-Za-z0-9_-]+)/.exec(answer.mails[0]?.body ?? "")?.[1] ?? "";
  expect(link).not.toBe("");
  return link;
}

/** A fixture workspace whose owner invites `invitee`; answers the mailed link's path. */
async function inviteToFixture(request: APIRequestContext, invitee: string): Promise<{ path: string; orgName: string }> {
  const tag = unique();
  const owner = `owner-${tag}@org.test`;
  const orgName = `Invite ${tag}`;
  const fixture = await request.post("/__test/fixtures/org", { data: { name: orgName, members: [{ email: owner, role: "owner", firstName: "Olive", lastName: "Owner" }] } });
  expect(fixture.ok(), await fixture.text()).toBe(true);
  const orgId = ((await fixture.json()) as { org: { id: string } }).org.id;
  const login = await request.post("/main/auth/login", { data: { email: owner, password: demoPassword } });
  const token = ((await login.json()) as { token: string }).token;
  const sent = await request.post("/main/invitations/send", { data: { emails: [invitee], orgId }, headers: { Authorization: `Bearer ${token}` } });
  expect(sent.ok(), await sent.text()).toBe(true);
  const link = new URL(await mailedInviteLink(request, invitee));
  return { path: `${link.pathname}${link.search}`, orgName };
}

test("an invitee's link leads through sign-up into the workspace", async ({ page, request }) => {
  const invitee = `invitee-${unique()}@org.test`;
  const { path, orgName } = await inviteToFixture(request, invitee);
  await page.goto(path);
  await expect(page).toHaveURL(/\/signup\?inviteToken=/);
  await expect(page.getByText(`Olive Owner invited you to join ${orgName}`)).toBeVisible();
  const email = page.getByLabel("Email address");
  await expect(email).toHaveValue(invitee);
  await expect(email).toHaveAttribute("readonly", "");
  await page.getByRole("button", { name: "Continue" }).click();

  await page.getByLabel("First name").fill("Ivy");
  await page.getByLabel("Last name").fill("Newcomer");
  await page.getByLabel("Password", { exact: true }).fill("ivy-secret");
  await page.getByLabel("Confirm password", { exact: true }).fill("ivy-secret");
  await page.getByRole("button", { name: "Continue" }).click();
  // The invitation skips the workspace step.
  await expect(page.getByRole("heading", { name: "Tell us about yourself" })).toBeVisible();
  await page.getByRole("button", { name: "Back" }).click();
  await expect(page.getByRole("heading", { name: "Set up your profile" })).toBeVisible();
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByRole("button", { name: "Continue" }).click();
  await expect(page.getByRole("heading", { name: "Invite your team" })).toBeVisible();
  await page.getByRole("button", { name: "Get started" }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/, { timeout: 20_000 });
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
});

test("a new workspace with a taken name takes a suggestion, then the free plan", async ({ page, request }) => {
  const tag = unique();
  const email = `founder-${tag}@org.test`;
  const taken = `Taken ${tag}`;
  const fixture = await request.post("/__test/fixtures/org", { data: { name: taken, members: [{ email: `holder-${tag}@org.test`, role: "owner" }] } });
  expect(fixture.ok(), await fixture.text()).toBe(true);
  await page.goto("/signup");
  await page.getByLabel("Email address").fill(email);
  await page.getByRole("button", { name: "Continue" }).click();
  await page.getByLabel("First name").fill("Fay");
  await page.getByLabel("Last name").fill("Founder");
  await page.getByLabel("Password", { exact: true }).fill("Founder-1!");
  await expect(page.getByText("Password strength: Strong")).toBeVisible();
  await page.getByLabel("Confirm password", { exact: true }).fill("Founder-1!");
  await page.getByRole("button", { name: "Continue" }).click();

  await page.getByRole("button", { name: /Create a new workspace/ }).click();
  await page.getByLabel("Organization name").fill(taken);
  await expect(page.getByText("That workspace URL is already taken.")).toBeVisible();
  await page.getByRole("button", { name: `${taken} Team` }).click();
  await expect(page.getByLabel("Organization name")).toHaveValue(`${taken} Team`);
  await expect(page.getByText("Workspace URL is available")).toBeVisible();
  await page.getByRole("button", { name: /^1-5/ }).click();
  await page.getByRole("button", { name: "Create workspace" }).click();
  await page.getByRole("button", { name: "Engineering" }).click();
  await expect(page.getByText("1 of 3 answered")).toBeVisible();
  await page.getByRole("button", { name: "Continue" }).click();
  await expect(page.getByRole("heading", { name: "Invite your team" })).toBeVisible();
  await page.getByRole("button", { name: "Get started" }).click();

  await expect(page).toHaveURL(/\/select-plan$/, { timeout: 20_000 });
  await page.getByRole("button", { name: "Get Started Free" }).click();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible({ timeout: 20_000 });
});
