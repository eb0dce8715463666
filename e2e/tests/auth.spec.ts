import { expect, test } from "@playwright/test";
import { demo, signIn } from "../support/demo";

test("signing in keeps the session across a reload and signing out ends it", async ({ page }) => {
  await signIn(page, demo.ada);
  await expect(page.getByText("Select a workspace")).toBeVisible();
  const token = await page.evaluate(() => localStorage.getItem("token"));
  expect(token).toMatch(/^[\w-]+\.[\w-]+\.[\w-]+$/);

  await page.reload();
  await expect(page).toHaveURL(/\/select-workspace$/);
  await expect(page.getByText("Select a workspace")).toBeVisible();

  await page.getByRole("button", { name: "Sign out" }).click();
  await expect(page).toHaveURL(/\/login/);
  expect(await page.evaluate(() => localStorage.getItem("token"))).toBeNull();

  // The old token was revoked by the service, not only forgotten.
  const status = await page.evaluate(async (t) => {
    const answer = await fetch("/main/auth/me", { headers: { Authorization: `Bearer ${t}` } });
    return answer.status;
  }, token);
  expect(status).toBe(401);
});

test("a wrong password shows the service's text with the reset help", async ({ page }) => {
  await page.goto("/login");
  await page.getByLabel("Email address").fill(demo.ada);
  await page.getByLabel("Password", { exact: true }).fill("not-the-password");
  await page.getByRole("button", { name: "Sign in", exact: true }).click();

  const alert = page.getByRole("alert");
  await expect(alert).toContainText("Invalid credentials");
  await expect(alert).toContainText("Check the password, then reset it if you are not sure.");
  await expect(alert.getByRole("button", { name: "Reset password" })).toBeVisible();
  await expect(alert.getByRole("button", { name: "Re-send workspace invitations" })).toBeVisible();
  await expect(page).toHaveURL(/\/login/);

  await alert.getByRole("button", { name: "Reset password" }).click();
  await expect(page).toHaveURL(/\/forgot-password/);
});

test("a stored token with unreadable claims is cleared and the user lands on sign-in", async ({ page }) => {
  await page.goto("/login");
  await page.evaluate(() => {
    localStorage.setItem("token", "header.%%%not-base64%%%.signature");
    localStorage.setItem("userId", "u1");
    localStorage.setItem("orgId", "o1");
    localStorage.setItem("theme", "light");
  });
  await page.goto("/");
  await expect(page).toHaveURL(/\/login/);
  await expect(page.getByRole("heading", { name: "Welcome back" })).toBeVisible();
  const stored = await page.evaluate(() => ({
    token: localStorage.getItem("token"),
    userId: localStorage.getItem("userId"),
    orgId: localStorage.getItem("orgId"),
    theme: localStorage.getItem("theme"),
  }));
  expect(stored).toEqual({ token: null, userId: null, orgId: null, theme: "light" });
});
