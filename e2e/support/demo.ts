import { expect, type Page } from "@playwright/test";

export const demoPassword = process.env.CORVANE_DEMO_PASSWORD ?? "corvane-demo";

export const demo = {
  ada: "ada@demo.test",
  grace: "grace@demo.test",
  linus: "linus@demo.test",
  margaret: "margaret@demo.test",
} as const;

/** Signs in through the sign-in screen; the account then picks a workspace. */
export async function signIn(page: Page, email: string, password = demoPassword): Promise<void> {
  await page.goto("/login");
  await page.getByLabel("Email address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(page).toHaveURL(/\/select-workspace$/);
}

/** Signs in and opens the named workspace from the chooser. */
export async function openWorkspace(page: Page, email: string, orgName: string): Promise<void> {
  await signIn(page, email);
  await page.getByRole("button", { name: new RegExp(orgName) }).click();
  await expect(page).toHaveURL(/\/\?.*channelId=/);
}
