import { expect, test } from "@playwright/test";
import { demoPassword } from "../support/demo";

// Accepting invitations from the no-workspace page, on fresh accounts and
// fixture organizations only.

test.setTimeout(90_000);

const unique = () => `${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;

test("a user whose workspace setup stalled joins an invitation from the no-workspace page", async ({ page, request }) => {
  const tag = unique();
  const email = `stalled-${tag}@org.test`;
  const owner = `host-${tag}@org.test`;
  const orgName = `Host ${tag}`;
  const fixture = await request.post("/__test/fixtures/org", { data: { name: orgName, members: [{ email: owner, role: "owner", firstName: "Hal", lastName: "Host" }] } });
  expect(fixture.ok(), await fixture.text()).toBe(true);
  const orgId = ((await fixture.json()) as { org: { id: string } }).org.id;
  const ownerToken = ((await (await request.post("/main/auth/login", { data: { email: owner, password: demoPassword } })).json()) as { token: string }).token;
  const sent = await request.post("/main/invitations/send", { data: { emails: [email], orgId }, headers: { Authorization: `Bearer ${ownerToken}` } });
  expect(sent.ok(), await sent.text()).toBe(true);

  // The new account's own workspace stops half-way through its setup.
  expect((await request.post("/__test/fail-workspace-setup", { data: { count: 1 } })).ok()).toBe(true);
  await page.goto("/signup");
  await page.getByLabel("Email address").fill(email);
  await page.getByRole("button", { name: "Continue" }).click();
  // The pre-check knows about the invitation; changing the address forgets its answer.
  await expect(page.getByText("This email already has a workspace invitation")).toBeVisible();
  await page.getByLabel("Email address").fill(email.toUpperCase());
  await page.getByLabel("Email address").fill(email);
  await expect(page.getByText("This email already has a workspace invitation")).toHaveCount(0);
  const signup = await request.post("/main/auth/signup", {
    data: { email, password: "stalled-1", firstName: "Sam", lastName: "Stalled", orgName: `Stalled ${tag}`, timezone: "UTC" },
  });
  expect(signup.ok(), await signup.text()).toBe(true);
  const session = (await signup.json()) as { token: string; userId: string; needsWorkspaceRepair: boolean; orgName: string };
  expect(session.needsWorkspaceRepair).toBe(true);
  await page.evaluate(({ token, userId }) => {
    localStorage.setItem("token", token);
    localStorage.setItem("userId", userId);
  }, session);

  await page.goto(`/onboarding/no-org?repairSource=signup&repairWorkspaceName=${encodeURIComponent(session.orgName)}`);
  await expect(page.getByRole("heading", { name: "Your workspace is still being prepared" })).toBeVisible();
  await expect(page.getByText(`${session.orgName} was created successfully, but setup hit a temporary issue.`, { exact: false })).toBeVisible();
  await expect(page.getByText(`Signed in as ${email}`)).toBeVisible();
  await expect(page.getByText("Invited by Hal Host")).toBeVisible();
  await expect(page.getByText("7d left")).toBeVisible();
  await page.getByRole("button", { name: "Join workspace" }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/, { timeout: 20_000 });
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
});
