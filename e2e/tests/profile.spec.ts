import { expect, test, type APIRequestContext, type Page } from "@playwright/test";
import { demoPassword, signIn } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

// Renaming and password changes run on accounts of their own (fixture
// organizations), never on the demo people.

let counter = 0;
const unique = () => `${Date.now().toString(36)}${(counter += 1)}`;

// Password hashing and sign-ins are slow on a busy machine.
test.setTimeout(90_000);

test.afterEach(async ({ request }) => {
  await clearFaults(request);
});

async function ownAccount(request: APIRequestContext, firstName: string): Promise<{ email: string; orgName: string }> {
  const tag = unique();
  const email = `profile-${tag}@org.test`;
  const orgName = `Profile ${tag}`;
  const answer = await request.post("/__test/fixtures/org", {
    data: { name: orgName, members: [{ email, role: "owner", firstName }] },
  });
  expect(answer.ok(), await answer.text()).toBe(true);
  return { email, orgName };
}

async function openOwnWorkspace(page: Page, email: string, orgName: string, password = demoPassword): Promise<void> {
  await signIn(page, email, password);
  await page.getByRole("button", { name: new RegExp(orgName) }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/, { timeout: 20_000 });
}

async function openProfile(page: Page) {
  await page.getByRole("button", { name: "Open profile menu" }).click();
  await page.getByRole("menuitem", { name: "Profile" }).click();
  const dialog = page.getByRole("dialog", { name: "Profile" });
  await expect(dialog).toBeVisible();
  return dialog;
}

test("a saved name shows in the rail and after a reload; Cancel puts the shown names back", async ({ page, request }) => {
  const { email, orgName } = await ownAccount(request, "Pat");
  await openOwnWorkspace(page, email, orgName);
  const dialog = await openProfile(page);
  await expect(dialog.getByText(email)).toBeVisible();
  await expect(dialog.getByLabel("Email")).toBeDisabled();
  await expect(dialog.getByLabel("First Name")).toBeDisabled();

  await dialog.getByRole("button", { name: "Edit Profile" }).click();
  await dialog.getByLabel("First Name").fill("Patricia");
  await dialog.getByLabel("Last Name").fill("  ");
  await dialog.getByRole("button", { name: "Save Changes" }).click();
  await expect(dialog.getByText("Last name cannot be empty")).toBeVisible();
  await dialog.getByLabel("Last Name").fill("Quinn");
  await dialog.getByRole("button", { name: "Save Changes" }).click();
  await expect(dialog.getByText("Profile updated successfully!")).toBeVisible();
  await expect(dialog.getByRole("button", { name: "Edit Profile" })).toBeVisible();

  await page.keyboard.press("Escape");
  await expect(dialog).toHaveCount(0);
  const profileButton = page.getByRole("button", { name: "Open profile menu" });
  await expect(profileButton).toHaveText("PQ");
  await profileButton.hover();
  await expect(page.getByRole("tooltip")).toHaveText("Patricia Quinn");

  await page.reload();
  await expect(page.getByRole("button", { name: "Open profile menu" })).toHaveText("PQ");
  const again = await openProfile(page);
  await expect(again.getByLabel("First Name")).toHaveValue("Patricia");
  await again.getByRole("button", { name: "Edit Profile" }).click();
  await again.getByLabel("First Name").fill("Someone Else");
  await again.getByRole("button", { name: "Cancel" }).click();
  await expect(again.getByLabel("First Name")).toHaveValue("Patricia");
  await expect(again.getByLabel("First Name")).toBeDisabled();
});

test("a profile save answered 401 ends the session on the sign-in screen", async ({ page, request }) => {
  const { email, orgName } = await ownAccount(request, "Sam");
  await openOwnWorkspace(page, email, orgName);
  const dialog = await openProfile(page);
  await dialog.getByRole("button", { name: "Edit Profile" }).click();
  await dialog.getByLabel("First Name").fill("Samuel");
  await dialog.getByLabel("Last Name").fill("Stone");
  await injectFault(request, { path: "/main/profile", method: "PUT", status: 401, count: 1 });
  await dialog.getByRole("button", { name: "Save Changes" }).click();
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole("button", { name: "Sign in", exact: true })).toBeVisible();
  expect(await page.evaluate(() => localStorage.getItem("token"))).toBeNull();
});

test("a wrong current password shows the service's text; the right one changes it and the new one signs in", async ({ page, request }) => {
  const { email, orgName } = await ownAccount(request, "Kim");
  await openOwnWorkspace(page, email, orgName);
  const profile = await openProfile(page);
  await profile.getByRole("button", { name: "Change Password" }).click();
  const dialog = page.getByRole("dialog", { name: "Change Password" });
  await expect(dialog).toBeVisible();

  await dialog.getByLabel("Current Password").fill("not-my-password");
  await dialog.getByLabel("New Password", { exact: true }).fill("fresh-secret-1");
  await dialog.getByLabel("Confirm New Password").fill("fresh-secret-1");
  await expect(dialog.getByText("Valid", { exact: true })).toBeVisible();
  await expect(dialog.getByText("Match", { exact: true })).toBeVisible();
  await dialog.getByRole("button", { name: "Change Password" }).click();
  await expect(dialog.getByRole("alert")).toHaveText("Current password is incorrect");
  // Still signed in: a wrong password is not a session failure.
  await expect(page).toHaveURL(/\/\?.*channelId=/);

  await dialog.getByLabel("Current Password").fill(demoPassword);
  await dialog.getByRole("button", { name: "Change Password" }).click();
  await expect(page.getByText("Password Changed")).toBeVisible();
  await expect(page.getByText("Your password has been successfully updated. A confirmation email has been sent.")).toBeVisible();
  await page.getByRole("button", { name: "Done" }).click();

  const mails = (await (await request.get(`/__test/mail?to=${encodeURIComponent(email)}`)).json()) as { mails: { subject: string }[] };
  expect(mails.mails.map((mail) => mail.subject)).toContain("Your Corvane password was changed");

  await page.evaluate(() => localStorage.clear());
  await page.goto("/login");
  await page.getByLabel("Email address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(demoPassword);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(page).toHaveURL(/\/login$/);
  await openOwnWorkspace(page, email, orgName, "fresh-secret-1");
});
