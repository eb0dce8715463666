import { expect, test } from "@playwright/test";
import { demoPassword } from "../support/demo";

// A fixture account resets its password with the mailed code, pasted into the
// first box; the old password is refused afterwards.

test.setTimeout(90_000);

test("a pasted mailed code resets the password", async ({ page, request }) => {
  const tag = `${Date.now().toString(36)}${Math.floor(Math.random() * 1e4)}`;
  const email = `reset-${tag}@org.test`;
  const fixture = await request.post("/__test/fixtures/org", { data: { name: `Reset ${tag}`, members: [{ email, role: "owner" }] } });
  expect(fixture.ok(), await fixture.text()).toBe(true);

  await page.goto(`/forgot-password?email=${encodeURIComponent(email)}`);
  await expect(page.getByLabel("Email address")).toHaveValue(email);
  await page.getByRole("button", { name: "Send reset code" }).click();
  await expect(page.getByRole("heading", { name: "Check your email" })).toBeVisible();
  await expect(page.getByText(/Resend in \d+s/)).toBeVisible();

  const mails = (await (await request.get(`/__test/mail?to=${encodeURIComponent(email)}`)).json()) as { mails: { body: string }[] };
  const code = /reset code is (\d{6})/.exec(mails.mails[0]?.body ?? "")?.[1] ?? "";
  expect(code).toMatch(/^\d{6}$/);

  const first = page.getByLabel("Verification code digit 1 of 6");
  await first.focus();
  await first.evaluate((element, text) => {
    const data = new DataTransfer();
    data.setData("text", text);
    element.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, code);
  for (let i = 0; i < 6; i += 1) await expect(page.getByLabel(`Verification code digit ${i + 1} of 6`)).toHaveValue(code[i] ?? "");
  await expect(page.getByLabel("Verification code digit 6 of 6")).toBeFocused();

  await page.getByRole("button", { name: "Verify code" }).click();
  await page.getByLabel("New password").fill("brand-new-1");
  await page.getByLabel("Confirm password").fill("brand-new-1");
  await page.getByRole("button", { name: "Reset password" }).click();
  await expect(page.getByRole("heading", { name: "Password reset!" })).toBeVisible();

  await page.getByRole("button", { name: "Sign in" }).click();
  await expect(page).toHaveURL(/\/login$/);
  await page.getByLabel("Email address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(demoPassword);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(page.getByRole("alert")).toContainText("Invalid credentials");
  await page.getByLabel("Password", { exact: true }).fill("brand-new-1");
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(page).toHaveURL(/\/select-workspace$/);
});
