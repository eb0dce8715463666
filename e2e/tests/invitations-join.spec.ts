import { expect, test, type APIRequestContext, type Page } from "@playwright/test";
import { demoPassword, openWorkspace } from "../support/demo";

// Invitation links opened by people who already have an account, on fixture
// organizations only.

test.setTimeout(90_000);

const unique = () => `${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;

interface Member {
  email: string;
  role?: "owner" | "member";
  firstName?: string;
  lastName?: string;
}

async function fixtureOrg(request: APIRequestContext, name: string, members: Member[]): Promise<string> {
  const answer = await request.post("/__test/fixtures/org", { data: { name, members } });
  expect(answer.ok(), await answer.text()).toBe(true);
  return ((await answer.json()) as { org: { id: string } }).org.id;
}

/** A fixture workspace whose owner invites `invitee`; answers the mailed link's path and the workspace's name. */
async function invitationFrom(request: APIRequestContext, invitee: string): Promise<{ path: string; orgName: string }> {
  const tag = unique();
  const owner = `owner-${tag}@org.test`;
  const orgName = `Host ${tag}`;
  const orgId = await fixtureOrg(request, orgName, [{ email: owner, role: "owner", firstName: "Olive", lastName: "Owner" }]);
  const login = await request.post("/main/auth/login", { data: { email: owner, password: demoPassword } });
  const token = ((await login.json()) as { token: string }).token;
  const sent = await request.post("/main/invitations/send", { data: { emails: [invitee], orgId }, headers: { Authorization: `Bearer ${token}` } });
  expect(sent.ok(), await sent.text()).toBe(true);
  const mails = (await (await request.get(`/__test/mail?to=${encodeURIComponent(invitee)}`)).json()) as { mails: { body: string }[] };
  const link = /(https?:\/\/\S+\?inviteToken=[A-Za-z0-9_-]+)/.exec(mails.mails[0]?.body ?? "")?.[1] ?? "";
  expect(link).not.toBe("");
  const url = new URL(link);
  return { path: `${url.pathname}${url.search}`, orgName };
}

async function expectActiveWorkspace(page: Page, orgName: string): Promise<void> {
  await expect(page).toHaveURL(/\/\?.*channelId=/, { timeout: 20_000 });
  await expect(page.getByRole("button", { name: `Switch to ${orgName}` }).first()).toHaveAttribute("aria-current", "true");
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();
}

test("a signed-in invitee's link joins the workspace without asking", async ({ page, request }) => {
  const tag = unique();
  const invitee = `member-${tag}@org.test`;
  const home = `Home ${tag}`;
  await fixtureOrg(request, home, [{ email: invitee, role: "owner", firstName: "Mia", lastName: "Member" }]);
  const { path, orgName } = await invitationFrom(request, invitee);
  await openWorkspace(page, invitee, home);
  // The pending invitation is listed in the workspace's Invitations view too.
  await page.getByRole("navigation", { name: "Workspace" }).getByRole("button", { name: /Invitations/ }).click();
  await expect(page.getByRole("heading", { name: "Choose an invitation" })).toBeVisible();
  await expect(page.getByText(orgName, { exact: true })).toBeVisible();
  await expect(page.getByText("Invited by Olive Owner")).toBeVisible();
  await page.getByRole("button", { name: "Back to workspace" }).click();
  await expect(page.getByRole("heading", { name: "# general" })).toBeVisible();

  await page.goto(path);
  await expectActiveWorkspace(page, orgName);
  await expect(page.getByRole("dialog")).toHaveCount(0);
  // Both workspaces stay on the rail, which also starts a new organization.
  await expect(page.getByRole("button", { name: `Switch to ${home}` }).first()).toBeVisible();
  await page.getByRole("button", { name: "Add organization" }).click();
  const creation = page.getByRole("dialog", { name: "Create Organization" });
  await expect(creation.getByRole("heading", { name: "Create your workspace" })).toBeVisible();
  await creation.getByRole("button", { name: "Back" }).click();
  await expect(creation).toHaveCount(0);
});

test("the wrong account is asked to sign out; signed out, the link locks the e-mail and joins after sign-in", async ({ page, request }) => {
  const tag = unique();
  const invitee = `invitee-${tag}@org.test`;
  const stranger = `stranger-${tag}@org.test`;
  const home = `Home ${tag}`;
  await fixtureOrg(request, home, [
    { email: stranger, role: "owner", firstName: "Sid", lastName: "Stranger" },
    { email: invitee, role: "member", firstName: "Ivy", lastName: "Invitee" },
  ]);
  const { path, orgName } = await invitationFrom(request, invitee);
  const token = new URL(path, "http://corvane.test").searchParams.get("inviteToken") ?? "";
  await openWorkspace(page, stranger, home);

  await page.goto(path);
  const prompt = page.getByRole("dialog", { name: "Wrong Account for Invitation" });
  await expect(prompt).toBeVisible();
  await expect(prompt.getByText(`This invitation was sent to ${invitee}.`, { exact: false })).toBeVisible();
  // The prompt takes the invitation out of the address and keeps the workspace.
  await expect(page).toHaveURL(/\/\?channelId=[^&]+$/);
  await prompt.getByRole("button", { name: "Sign Out and Continue" }).click();
  await expect(page).toHaveURL((url) => url.pathname === "/signup" && url.searchParams.get("inviteToken") === token && url.searchParams.get("flow") === "acceptInvite");

  await page.goto(path);
  await expect(page).toHaveURL((url) => url.pathname === "/login" && url.searchParams.get("email") === invitee);
  const email = page.getByLabel("Email address");
  await expect(email).toHaveValue(invitee);
  await expect(email).toHaveAttribute("readonly", "");
  await expect(page.getByText(`This invitation is tied to ${invitee}. Sign in with this email to continue.`)).toBeVisible();
  await page.getByLabel("Password", { exact: true }).fill(demoPassword);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expectActiveWorkspace(page, orgName);
});
