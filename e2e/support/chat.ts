import { writeFileSync } from "node:fs";
import { expect, type Browser, type BrowserContextOptions, type Locator, type Page, type TestInfo } from "@playwright/test";
import { openWorkspace } from "./demo";

/** A signed-in person in a browser context of their own. */
export interface Member {
  page: Page;
  /** Console lines of the page, in order, as the browser printed them. */
  console: string[];
  /** The same lines with the time each arrived, for reading a failure. */
  timedConsole: string[];
}

const opened: { email: string; member: Member }[] = [];

export interface JoinOptions {
  /** For the fresh context, e.g. its permissions. */
  context?: BrowserContextOptions;
  /** Runs in every document of the context before the page's own scripts. */
  initScript?: () => void;
}

/** Opens the workspace for `email` in a fresh context, with its console recorded from the first line. */
export async function joinAs(browser: Browser, email: string, orgName = "Demo Co", options: JoinOptions = {}): Promise<Member> {
  const context = await browser.newContext(options.context);
  if (options.initScript) await context.addInitScript(options.initScript);
  const page = await context.newPage();
  const lines: string[] = [];
  const timed: string[] = [];
  page.on("console", (message) => {
    lines.push(message.text());
    timed.push(`${new Date().toISOString().slice(11, 23)} ${message.text()}`);
  });
  const member = { page, console: lines, timedConsole: timed };
  opened.push({ email, member });
  await openWorkspace(page, email, orgName);
  // The channel the workspace opened on has loaded: tests that stop the service
  // must not catch its first load in flight.
  await expect(messageItems(page).first()).toBeVisible();
  await expect(page.getByLabel("Loading messages")).toHaveCount(0);
  return member;
}

/**
 * For afterEach: closes the members' contexts, so that their sockets do not live on
 * into later tests; a failed test keeps every member's console first.
 */
export async function closeMembers(testInfo: TestInfo): Promise<void> {
  const members = opened.splice(0);
  for (const [index, { email, member }] of members.entries()) {
    if (testInfo.status !== testInfo.expectedStatus) {
      const file = testInfo.outputPath(`console-${index + 1}-${email}.txt`);
      writeFileSync(file, member.timedConsole.join("\n"));
      await testInfo.attach(`console of ${email}`, { path: file, contentType: "text/plain" });
    }
    await member.page.context().close();
  }
}

export function countLines(member: Member, prefix: string): number {
  return member.console.filter((line) => line.startsWith(prefix)).length;
}

/** Waits until the realtime client has authenticated `times` times in this page. */
export async function expectAuthenticated(member: Member, times = 1): Promise<void> {
  await expect.poll(() => countLines(member, "[WS] Authenticated"), { timeout: 30_000 }).toBeGreaterThanOrEqual(times);
}

export function channelButton(page: Page, name: string): Locator {
  return page.getByRole("button", { name, exact: true });
}

export async function openChannel(page: Page, name: string): Promise<void> {
  await channelButton(page, name).click();
  await expect(page.getByRole("heading", { name: `# ${name}` })).toBeVisible();
  await expect(composer(page, name)).toBeEnabled();
}

/** The channel's message editor (a rich-text box; a disabled placeholder while the channel loads). */
export function composer(page: Page, channelName: string): Locator {
  return page.getByRole("textbox", { name: `Message #${channelName}`, exact: true });
}

export async function send(page: Page, channelName: string, text: string): Promise<void> {
  const field = composer(page, channelName);
  await expect(field).not.toHaveAttribute("aria-disabled", "true");
  await field.fill(text);
  await field.press("Enter");
  await expect(field).toHaveText("");
}

/** The message items of the open channel. */
export function messageItems(page: Page): Locator {
  return page.locator("[data-message-id]");
}

/** The item showing exactly this text. */
export function messageWithText(page: Page, text: string): Locator {
  return messageItems(page).filter({ has: page.getByText(text, { exact: true }) });
}

export function scroller(page: Page): Locator {
  return page.getByTestId("message-scroller");
}

export function uniqueText(label: string): string {
  return `${label} ${Date.now().toString(36)}-${Math.floor(Math.random() * 1e6).toString(36)}`;
}

/** The id of a channel of the page's workspace, by name, as the service lists it. */
export async function channelId(page: Page, name: string): Promise<string> {
  const id = await page.evaluate(async (wanted) => {
    const answer = await fetch("/chat/channels", { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const { channels } = (await answer.json()) as { channels: { id: string; name: string }[] };
    return channels.find((channel) => channel.name === wanted)?.id ?? null;
  }, name);
  if (!id) throw new Error(`no channel named ${name}`);
  return id;
}

/** The texts the service holds for the channel's most recent messages. */
export async function storedRecentTexts(page: Page, id: string): Promise<string[]> {
  return page.evaluate(async (channel) => {
    const answer = await fetch(`/chat/channels/${channel}/bootstrap`, {
      headers: { Authorization: `Bearer ${localStorage.getItem("token")}` },
    });
    if (!answer.ok) throw new Error(`bootstrap answered ${answer.status}`);
    const { messages } = (await answer.json()) as { messages: { text: string }[] };
    return messages.map((message) => message.text);
  }, id);
}
