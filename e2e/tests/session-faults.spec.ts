import { expect, test, type Page } from "@playwright/test";
import { channelButton, channelId, closeMembers, composer, expectAuthenticated, joinAs, uniqueText } from "../support/chat";
import { demo } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";

test.setTimeout(90_000);

test.afterEach(async ({ request }, testInfo) => {
  await clearFaults(request);
  await closeMembers(testInfo);
});

/** The session is gone from the page: sign-in shows and nothing of it is stored. */
async function expectSignedOut(page: Page): Promise<void> {
  await expect(page).toHaveURL(/\/login$/);
  await expect(page.getByRole("button", { name: "Sign in", exact: true })).toBeVisible();
  expect(await page.evaluate(() => [localStorage.getItem("token"), localStorage.getItem("orgId")])).toEqual([null, null]);
}

test("a token revoked elsewhere closes the socket and returns the workspace to sign-in", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  await expectAuthenticated(ada);
  // Signing out from somewhere else revokes this very token; the service then ends the socket.
  const status = await ada.page.evaluate(async () => {
    const answer = await fetch("/main/auth/logout", {
      method: "POST",
      headers: { Authorization: `Bearer ${localStorage.getItem("token")}` },
    });
    return answer.status;
  });
  expect(status).toBe(204);
  await expectSignedOut(ada.page);
});

test("a send answered 401 returns to sign-in instead of leaving a failed message", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  const general = await channelId(ada.page, "general");
  await injectFault(request, { path: `/chat/channels/${general}/messages`, method: "POST", status: 401, count: 1 });
  const field = composer(ada.page, "general");
  await field.fill(uniqueText("sent with an expired session"));
  await field.press("Enter");
  await expectSignedOut(ada.page);
  await expect(ada.page.getByText("(failed to send)")).toHaveCount(0);
});

test("opening a channel answered 401 returns to sign-in instead of showing the error", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  const random = await channelId(ada.page, "random");
  await injectFault(request, { path: `/chat/channels/${random}/bootstrap`, status: 401, count: 1 });
  await channelButton(ada.page, "random").click();
  await expectSignedOut(ada.page);
});

test("organizations that cannot be loaded keep the workspace open with a way to try again", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  // The first load and its three retries all fail.
  await injectFault(request, { path: "/main/user/orgs", status: 500, count: 4 });
  await ada.page.reload();
  const notice = ada.page.getByRole("alert").filter({ hasText: "Failed to load user organizations" });
  await expect(notice).toBeVisible({ timeout: 20_000 });
  await expect(ada.page.getByRole("heading", { name: "# general" })).toBeVisible();
  expect(await ada.page.evaluate(() => localStorage.getItem("orgId"))).not.toBeNull();
  await notice.getByRole("button", { name: "Try Again" }).click();
  await expect(notice).toHaveCount(0);
  await expect(ada.page.getByRole("button", { name: "Switch to Demo Co" }).first()).toBeVisible();
});
