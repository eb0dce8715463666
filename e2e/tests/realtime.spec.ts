import { expect, test } from "@playwright/test";
import { countLines, expectAuthenticated, joinAs, closeMembers, messageWithText, send, uniqueText } from "../support/chat";
import { demo } from "../support/demo";
import { startService, stopService } from "../support/service";

test.setTimeout(90_000);

test.afterEach(async ({}, testInfo) => {
  // A failed test must not leave the rest of the suite without a service.
  await startService().catch(() => undefined);
  await closeMembers(testInfo);
});

test("both clients reconnect after the service restarts and keep receiving live messages without a reload", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const linus = await joinAs(browser, demo.linus);
  await expectAuthenticated(ada);
  await expectAuthenticated(linus);
  // A reload would drop this marker.
  for (const member of [ada, linus]) await member.page.evaluate(() => Object.assign(window, { __sameDocument: true }));
  const authenticatedBefore = [countLines(ada, "[WS] Authenticated"), countLines(linus, "[WS] Authenticated")];

  await stopService();
  for (const member of [ada, linus]) {
    await expect.poll(() => countLines(member, "[WS] Socket closed")).toBeGreaterThan(0);
    await expect.poll(() => countLines(member, "[WS] Scheduling reconnect")).toBeGreaterThan(0);
  }

  await startService();
  await expectAuthenticated(ada, authenticatedBefore[0]! + 1);
  await expectAuthenticated(linus, authenticatedBefore[1]! + 1);
  for (const member of [ada, linus]) {
    await expect.poll(() => countLines(member, "[MainApp] WebSocket reconnected, refreshing channel metadata")).toBeGreaterThanOrEqual(2);
    expect(await member.page.evaluate(() => "__sameDocument" in window)).toBe(true);
  }

  // The channel was joined again on the new socket: a message sent now arrives live.
  const fromLinus = uniqueText("after the restart, from Linus");
  await send(linus.page, "general", fromLinus);
  await expect(messageWithText(ada.page, fromLinus)).toBeVisible();
  const fromAda = uniqueText("after the restart, from Ada");
  await send(ada.page, "general", fromAda);
  await expect(messageWithText(linus.page, fromAda)).toBeVisible();
});
