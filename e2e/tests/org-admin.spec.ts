import { expect, test, type APIRequestContext, type Browser, type Page } from "@playwright/test";
import { signIn } from "../support/demo";

// Every test makes organizations of its own: removing, promoting and leaving
// never touch the demo workspaces.

interface Fixture {
  id: string;
  name: string;
}

let counter = 0;
const unique = () => `${Date.now().toString(36)}${(counter += 1)}`;

async function fixtureOrg(request: APIRequestContext, name: string, members: { email: string; role: string; firstName?: string }[]): Promise<Fixture> {
  const answer = await request.post("/__test/fixtures/org", { data: { name, members } });
  expect(answer.ok(), await answer.text()).toBe(true);
  const body = (await answer.json()) as { org: { id: string; name: string } };
  return { id: body.org.id, name: body.org.name };
}

async function openOrg(page: Page, email: string, orgName: string): Promise<void> {
  await signIn(page, email);
  await page.getByRole("button", { name: new RegExp(orgName) }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/);
}

async function openSettings(page: Page, orgName: string, entry: "Invite members" | "Organization settings" = "Invite members") {
  await page.getByRole("button", { name: orgName, exact: true }).click();
  await page.getByRole("menuitem", { name: entry }).click();
  const dialog = page.getByRole("dialog", { name: "Organization Settings" });
  await expect(dialog).toBeVisible();
  return dialog;
}

async function newPage(browser: Browser): Promise<Page> {
  const context = await browser.newContext();
  return context.newPage();
}

const row = (scope: Page | ReturnType<Page["getByRole"]>, email: string) => scope.locator(`li[data-member-email="${email}"]`);

test("a member sees the invite form but no requests, invitations or member actions", async ({ page, request }) => {
  const tag = unique();
  const member = `member-${tag}@org.test`;
  const org = await fixtureOrg(request, `Quiet ${tag}`, [
    { email: `owner-${tag}@org.test`, role: "owner" },
    { email: member, role: "member" },
  ]);
  await openOrg(page, member, org.name);
  const dialog = await openSettings(page, org.name);
  await expect(dialog.getByRole("region", { name: "Invite Members" })).toBeVisible();
  await expect(row(page, `owner-${tag}@org.test`)).toBeVisible();
  await expect(dialog.getByRole("region", { name: "Workspace Access Requests" })).toHaveCount(0);
  await expect(dialog.getByRole("region", { name: "Pending Invitations" })).toHaveCount(0);
  await expect(dialog.getByRole("button", { name: /Remove|Make admin|Transfer ownership/ })).toHaveCount(0);

  await dialog.getByRole("tab", { name: "Overview" }).click();
  await expect(dialog.getByLabel("Workspace name")).toHaveAttribute("readonly", "");
  await expect(dialog.getByText("Ask a workspace owner or admin to change this name.")).toBeVisible();
});

test("the owner invites two addresses: one is sent and mailed, the member's is not", async ({ page, request }) => {
  const tag = unique();
  const owner = `owner-${tag}@org.test`;
  const member = `member-${tag}@org.test`;
  const invitee = `new-${tag}@example.com`;
  const org = await fixtureOrg(request, `Invites ${tag}`, [
    { email: owner, role: "owner" },
    { email: member, role: "member" },
  ]);
  await openOrg(page, owner, org.name);
  const dialog = await openSettings(page, org.name);
  await dialog.getByLabel("Email 1", { exact: true }).fill(invitee);
  await dialog.getByRole("button", { name: "Add More" }).click();
  await dialog.getByLabel("Email 2", { exact: true }).fill(member.toUpperCase());
  await dialog.getByRole("button", { name: "Send 2 Invitations" }).click();

  const results = dialog.getByRole("list", { name: "Invitation results" });
  await expect(results.getByRole("listitem").filter({ hasText: invitee })).toContainText("Sent");
  await expect(results.getByRole("listitem").filter({ hasText: member })).toContainText("Not sent");
  await expect(results.getByRole("listitem").filter({ hasText: member })).toContainText("Already a member of this workspace");
  await expect(dialog.getByRole("region", { name: "Pending Invitations" })).toContainText(invitee);
  await expect(dialog.getByRole("region", { name: "Pending Invitations" })).toContainText("Expires in 7 days");

  const mail = await request.get(`/__test/mail?to=${encodeURIComponent(invitee)}`);
  const { mails } = (await mail.json()) as { mails: { subject: string; body: string }[] };
  expect(mails).toHaveLength(1);
  expect(mails[0]!.subject).toContain(org.name);
  expect(mails[0]!.body).toMatch(/\/\?inviteToken=[A-Za-z0-9_-]+/);
});

test("B sees promotion live and is moved out live when removed", async ({ page, browser, request }) => {
  const tag = unique();
  const owner = `owner-${tag}@org.test`;
  const b = `b-${tag}@org.test`;
  const org = await fixtureOrg(request, `Live ${tag}`, [
    { email: owner, role: "owner" },
    { email: b, role: "member", firstName: "Bea" },
  ]);
  const elsewhere = await fixtureOrg(request, `Elsewhere ${tag}`, [{ email: b, role: "owner" }]);

  const bPage = await newPage(browser);
  await openOrg(bPage, b, org.name);
  const bDialog = await openSettings(bPage, org.name);
  await expect(bDialog.getByRole("region", { name: "Invite Members" })).toBeVisible();
  await expect(bDialog.getByRole("region", { name: "Workspace Access Requests" })).toHaveCount(0);

  await openOrg(page, owner, org.name);
  const dialog = await openSettings(page, org.name);
  await row(dialog, b).getByRole("button", { name: "Make admin" }).click();
  await expect(dialog.getByText("Bea is now admin.")).toBeVisible();
  // No reload on B's side: the service's notice brings the new role.
  await expect(bDialog.getByRole("region", { name: "Workspace Access Requests" })).toBeVisible();
  await bDialog.press("Escape");

  await row(dialog, b).getByRole("button", { name: "Remove" }).click();
  const confirm = page.getByRole("dialog", { name: "Remove Bea?" });
  await expect(confirm).toContainText("Bea will immediately lose access to this workspace.");
  await confirm.getByRole("button", { name: "Remove member" }).click();
  await expect(dialog.getByText("Bea was removed from the workspace.")).toBeVisible();
  await expect(row(dialog, b)).toHaveCount(0);

  // B's open workspace moves to the one B still has.
  await expect(bPage.getByRole("button", { name: elsewhere.name, exact: true })).toBeVisible();
  expect(await bPage.evaluate(() => localStorage.getItem("orgId"))).toBe(elsewhere.id);
  await bPage.context().close();
});

test("transfer makes the owner an admin; the last owner cannot leave, the former owner leaves into the next workspace", async ({ page, browser, request }) => {
  const tag = unique();
  const owner = `owner-${tag}@org.test`;
  const c = `c-${tag}@org.test`;
  const org = await fixtureOrg(request, `Hand ${tag}`, [
    { email: owner, role: "owner" },
    { email: c, role: "member", firstName: "Cy" },
  ]);

  await openOrg(page, owner, org.name);
  // Made after sign-in, so the chooser and the frame open the fixture first.
  const spare = await fixtureOrg(request, `Spare ${tag}`, [{ email: owner, role: "member" }]);
  const dialog = await openSettings(page, org.name);
  const leave = dialog.getByRole("region", { name: "Leave Workspace" });
  await expect(leave).toContainText("You are the last owner of this workspace. Transfer ownership before you can leave.");
  await expect(leave.getByRole("button", { name: "Leave workspace" })).toBeDisabled();

  await row(dialog, c).getByRole("button", { name: "Transfer ownership" }).click();
  const confirm = page.getByRole("dialog", { name: "Transfer ownership to Cy?" });
  await expect(confirm).toContainText("Cy will become the workspace owner, and your role will change to admin.");
  await confirm.getByRole("button", { name: "Transfer ownership" }).click();
  await expect(dialog.getByText("Cy is now the workspace owner.")).toBeVisible();
  await expect(row(dialog, c).locator("[data-role-tag]")).toHaveText("Owner");
  await expect(row(dialog, owner).locator("[data-role-tag]")).toHaveText("Admin");

  // Cy is the one owner now and cannot leave.
  const cPage = await newPage(browser);
  await openOrg(cPage, c, org.name);
  const cDialog = await openSettings(cPage, org.name);
  await expect(cDialog.getByRole("region", { name: "Leave Workspace" }).getByRole("button", { name: "Leave workspace" })).toBeDisabled();
  await cPage.context().close();

  // The former owner leaves and goes on in the workspace that is left.
  const leaveButton = page.getByRole("dialog", { name: "Organization Settings" }).getByRole("region", { name: "Leave Workspace" }).getByRole("button", { name: "Leave workspace" });
  await expect(leaveButton).toBeEnabled();
  await leaveButton.click();
  const leaveConfirm = page.getByRole("dialog", { name: "Leave this workspace?" });
  await leaveConfirm.getByRole("button", { name: "Leave workspace" }).click();
  await expect(page.getByRole("button", { name: spare.name, exact: true })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem("orgId"))).toBe(spare.id);
});
