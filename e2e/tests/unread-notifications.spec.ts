import { expect, test, type Page } from "@playwright/test";
import {
  channelButton,
  channelId,
  closeMembers,
  expectAuthenticated,
  joinAs,
  messageItems,
  messageWithText,
  openChannel,
  uniqueText,
} from "../support/chat";
import { demo } from "../support/demo";
import { clearFaults, injectFault } from "../support/faults";
import { restartService, startService } from "../support/service";

// Two members, two reloads and a restart beside the other shard on two cores.
test.setTimeout(120_000);

test.afterEach(async ({ request }, testInfo) => {
  // A failed restart must not leave the rest of the suite without a service.
  await startService().catch(() => undefined);
  await clearFaults(request);
  await closeMembers(testInfo);
});

/** Posts through the service as the page's user, the way the composer does. */
async function post(page: Page, channel: string, text: string): Promise<void> {
  const status = await page.evaluate(
    async ({ channel, text }) => {
      const answer = await fetch(`/chat/channels/${channel}/messages`, {
        method: "POST",
        headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
        body: JSON.stringify({ text: `<p>${text}</p>` }),
      });
      return answer.status;
    },
    { channel, text },
  );
  expect(status).toBe(201);
}

test("a channel's badge follows new messages, goes once read and stays gone after a reload, also after a catch-up", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  const random = await channelId(ada.page, "random");
  const row = channelButton(ada.page, "random");

  // Whatever the demo left unread in random is read first, so its messages are cached too.
  await openChannel(ada.page, "random");
  await openChannel(ada.page, "general");
  await expect(row).not.toHaveAttribute("data-unread");

  await post(linus.page, random, uniqueText("while Ada is in general"));
  await expect(row).toHaveAttribute("data-unread", "1");
  await expect(row.getByText("1", { exact: true })).toBeVisible();
  await openChannel(ada.page, "random");
  await expect(row).not.toHaveAttribute("data-unread");
  await openChannel(ada.page, "general");
  await ada.page.reload();
  await expect(ada.page.getByRole("heading", { name: "# general" })).toBeVisible();
  await expectAuthenticated(ada, 2);
  await expect(row).not.toHaveAttribute("data-unread");

  // Random is cached; three more arrive while Ada is elsewhere and reach her screen through the catch-up.
  await openChannel(ada.page, "random");
  await openChannel(ada.page, "general");
  const missed = [uniqueText("first missed"), uniqueText("second missed"), uniqueText("third missed")];
  for (const text of missed) await post(linus.page, random, text);
  await expect(row).toHaveAttribute("data-unread", "3");
  await openChannel(ada.page, "random");
  await expect(messageWithText(ada.page, missed[2]!)).toBeVisible();
  await openChannel(ada.page, "general");
  await ada.page.reload();
  await expect(ada.page.getByRole("heading", { name: "# general" })).toBeVisible();
  await expectAuthenticated(ada, 3);
  await expect(row).not.toHaveAttribute("data-unread");
});

test("a direct message shows a system notification while the window is in the background, and its click opens the conversation", async ({ browser }) => {
  const grace = await joinAs(browser, demo.grace, "Demo Co", {
    initScript: () => {
      const shown: { title: string; body: string; click(): void }[] = [];
      class RecordedNotification {
        static permission = "granted";
        static requestPermission = async () => "granted";
        onclick: ((event: Event) => unknown) | null = null;
        constructor(title: string, options?: { body?: string }) {
          shown.push({ title, body: options?.body ?? "", click: () => this.onclick?.(new Event("click")) });
        }
      }
      Object.assign(window, { Notification: RecordedNotification, __shown: shown, __focused: false });
      document.hasFocus = () => (window as unknown as { __focused: boolean }).__focused;
    },
  });
  const ada = await joinAs(browser, demo.ada);
  await expectAuthenticated(grace);
  const dm = await channelId(ada.page, "DM-ada-grace");
  const shownTexts = () => grace.page.evaluate(() => (window as unknown as { __shown: { title: string; body: string }[] }).__shown.map(({ title, body }) => `${title}: ${body}`));

  const first = uniqueText("Lunch at noon?");
  await post(ada.page, dm, first);
  await expect.poll(shownTexts).toEqual([`Ada Lovelace: ${first}`]);

  // With the window focused the message arrives (its count rises) without a notification.
  const dmRow = grace.page.locator(`[data-dm-id="${dm}"]`);
  await expect(dmRow).toHaveAttribute("data-unread", /^\d+$/);
  const before = Number(await dmRow.getAttribute("data-unread"));
  await grace.page.evaluate(() => Object.assign(window, { __focused: true }));
  await post(ada.page, dm, uniqueText("while Grace looks"));
  await expect(dmRow).toHaveAttribute("data-unread", String(before + 1));
  expect(await shownTexts()).toEqual([`Ada Lovelace: ${first}`]);

  await grace.page.evaluate(() => (window as unknown as { __shown: { click(): void }[] }).__shown[0]!.click());
  await expect(grace.page).toHaveURL(new RegExp(`channelId=${dm}`));
  await expect(messageWithText(grace.page, first)).toBeVisible();
});

test("a channel whose first load failed loads after the service comes back, without a click", async ({ browser, request }) => {
  const ada = await joinAs(browser, demo.ada);
  await expectAuthenticated(ada);
  const random = await channelId(ada.page, "random");
  await injectFault(request, { path: `/chat/channels/${random}/bootstrap`, status: 500, count: 1 });
  await channelButton(ada.page, "random").click();
  await expect(ada.page.getByText(/^Error:/)).toBeVisible();

  await restartService();
  await expectAuthenticated(ada, 2);
  await expect(messageItems(ada.page).first()).toBeVisible({ timeout: 30_000 });
  await expect(ada.page.getByText(/^Error:/)).toHaveCount(0);
});
