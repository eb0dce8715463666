import { expect, test, type Page } from "@playwright/test";
import { channelId, closeMembers, joinAs, openChannel } from "../support/chat";
import { demo } from "../support/demo";

test.afterEach(async ({}, testInfo) => closeMembers(testInfo));

interface Upload {
  name: string;
  contentType: string;
  data: string;
}

/** Posts a message as the page's member, uploading its files first; answers the message id. */
async function post(page: Page, channel: string, text: string, files: Upload[] = []): Promise<string> {
  return page.evaluate(
    async ({ channel, text, files }) => {
      const headers = { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" };
      const attachmentIds: string[] = [];
      for (const file of files) {
        const answer = await fetch("/main/upload", {
          method: "POST",
          headers,
          body: JSON.stringify({ targetType: "channel", targetId: channel, fileName: file.name, contentType: file.contentType, fileData: file.data }),
        });
        if (!answer.ok) throw new Error(`upload answered ${answer.status}`);
        attachmentIds.push(((await answer.json()) as { file: { id: string } }).file.id);
      }
      const answer = await fetch(`/chat/channels/${channel}/messages`, { method: "POST", headers, body: JSON.stringify({ text, attachmentIds }) });
      if (!answer.ok) throw new Error(`posting answered ${answer.status}`);
      return ((await answer.json()) as { message: { id: string } }).message.id;
    },
    { channel, text, files },
  );
}

const ALLOWED_TAGS = ["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"];
const ALLOWED_ATTRIBUTES = ["href", "class", "target", "rel", "data-type", "data-id", "data-label", "data-mention-suggestion-char"];

test("hostile message markup is shown inert, links open apart, code is drawn", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  await openChannel(ada.page, "random");
  const random = await channelId(grace.page, "random");
  const vectors = [
    '<p>img <img src="x" onerror="window.__pwned=1"></p>',
    '<p>svg</p><svg onload="window.__pwned=1"><circle r="1"/></svg>',
    '<p class="fixed inset-0 z-50" id="__CORVANE_HOST__" style="position:fixed">cover</p>',
    '<p><a href="JaVaScRiPt:window.__pwned=1">script link</a> <a href="jav&#x61;script:window.__pwned=1">encoded</a> <a href="https://example.test/x">web link</a></p>',
    '<form><button formaction="javascript:window.__pwned=1">go</button></form><iframe src="javascript:window.__pwned=1"></iframe><style>body{display:none}</style>',
    "<p>between ``&lt;img src=x onerror=window.__pwned=1&gt;`` quotes</p>",
    '<pre><code class="language-python">def answer():\n    return 42</code></pre>',
  ];
  const ids: string[] = [];
  for (const html of vectors) ids.push(await post(grace.page, random, html));
  const last = ada.page.locator(`[data-message-id="${ids[ids.length - 1]}"]`);
  await expect(last.locator("code.hljs .hljs-keyword").first()).toHaveText("def");

  const report = await ada.page.evaluate(
    ({ ids, tags, attributes }) => {
      const bodies = ids.flatMap((id) => [...document.querySelectorAll(`[data-message-id="${id}"] .message-body`)]);
      const foreign = bodies.flatMap((body) =>
        [...body.querySelectorAll("*")]
          .filter((element) => !tags.includes(element.localName) || [...element.attributes].some((attribute) => !attributes.includes(attribute.name)))
          .map((element) => element.outerHTML),
      );
      const links = bodies.flatMap((body) => [...body.querySelectorAll("a")]);
      return {
        bodies: bodies.length,
        foreign,
        pwned: (window as unknown as { __pwned?: unknown }).__pwned ?? null,
        hostFlag: typeof (window as unknown as { __CORVANE_HOST__?: unknown }).__CORVANE_HOST__,
        links: links.map((link) => [link.getAttribute("href"), link.target, link.rel]),
        inlineCode: bodies.flatMap((body) => [...body.querySelectorAll("p > code")].map((code) => code.textContent)),
      };
    },
    { ids, tags: ALLOWED_TAGS, attributes: ALLOWED_ATTRIBUTES },
  );
  expect(report.bodies).toBe(vectors.length);
  expect(report.foreign).toEqual([]);
  expect(report.pwned).toBeNull();
  expect(report.hostFlag).toBe("undefined");
  expect(report.links).toEqual([
    [null, "_blank", "noopener noreferrer"],
    [null, "_blank", "noopener noreferrer"],
    ["https://example.test/x", "_blank", "noopener noreferrer"],
  ]);
  expect(report.inlineCode).toEqual(["<img src=x onerror=window.__pwned=1>"]);
});

/** The demo's showcase conversation in #engineering, by its fixed message ids. */
const showcase = {
  inlineCode: "0d000000-0000-4000-9203-700000000001",
  python: "0d000000-0000-4000-9203-700000000002",
  typescript: "0d000000-0000-4000-9203-700000000003",
  plainCode: "0d000000-0000-4000-9203-700000000004",
  images: "0d000000-0000-4000-9203-700000000006",
  voice: "0d000000-0000-4000-9203-700000000007",
  card: "0d000000-0000-4000-9203-700000000009",
  selectCard: "0d000000-0000-4000-9203-700000000010",
};

/** Brings a message of the open channel into view and answers its item. */
async function shown(page: Page, channel: string, messageId: string) {
  await page.evaluate(
    ([c, m]) => (window as unknown as { __corvaneRequestJump(c: string, m: string): void }).__corvaneRequestJump(c!, m!),
    [channel, messageId],
  );
  const item = page.locator(`[data-message-id="${messageId}"]`);
  await expect(item).toBeVisible();
  return item;
}

test("the seeded conversation: cards and code are drawn, three images open in the viewer, a voice note plays", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const page = ada.page;
  await openChannel(page, "engineering");
  const engineering = await channelId(page, "engineering");

  const card = await shown(page, engineering, showcase.card);
  await expect(card.getByTestId("app-header")).toHaveText("GitHub");
  await expect(card).toContainText("Cap the retry delay");
  await expect(card.locator("dt")).toHaveText(["Repository", "Branch", "Author", "Changes"]);
  const button = card.getByRole("link", { name: "View pull request" });
  await expect(button).toHaveAttribute("href", "https://github.com/ada-lovelace/corvane-web/pull/42");
  await expect(button).toHaveAttribute("target", "_blank");
  // The context picture comes from the service's own files and loads.
  const picture = card.getByTestId("block-context").locator("img");
  await expect.poll(() => picture.evaluate((img: HTMLImageElement) => img.complete && img.naturalWidth)).toBe(64);
  const selectCard = await shown(page, engineering, showcase.selectCard);
  await expect(selectCard).toContainText("Who should review it?");
  await expect(selectCard).toContainText("[Select menu - not yet implemented]");

  const inline = await shown(page, engineering, showcase.inlineCode);
  await expect(inline.locator("p > code")).toHaveText(["retryDelay", "api/client.ts"]);
  const python = await shown(page, engineering, showcase.python);
  await expect(python.locator("code.hljs .hljs-keyword").first()).toHaveText("def");
  const typescript = await shown(page, engineering, showcase.typescript);
  await expect(typescript.locator("code.hljs .hljs-keyword").first()).toHaveText("export");
  // Without a language the highlighter guesses one.
  const plain = await shown(page, engineering, showcase.plainCode);
  await expect(plain.locator('pre code.hljs [class^="hljs-"]').first()).toBeVisible();

  const photos = await shown(page, engineering, showcase.images);
  await photos.getByRole("button", { name: "Open onboarding-2.png" }).click();
  const viewer = page.getByTestId("image-viewer");
  await expect(viewer.getByTestId("image-position")).toHaveText("2 of 3");
  await page.keyboard.press("ArrowRight");
  await page.keyboard.press("ArrowRight");
  await expect(viewer.getByTestId("image-position")).toHaveText("3 of 3");
  await expect(viewer.getByRole("button", { name: "Next image" })).toBeDisabled();
  await viewer.getByRole("button", { name: "Open image 1" }).click();
  await expect(viewer.getByTestId("image-position")).toHaveText("1 of 3");
  await expect(viewer.getByRole("button", { name: "Previous image" })).toBeDisabled();
  await page.keyboard.press("Escape");
  await expect(viewer).toHaveCount(0);

  const player = (await shown(page, engineering, showcase.voice)).getByTestId("audio-player");
  await expect(player.getByTestId("audio-time")).toHaveText("0:02");
  await player.getByRole("button", { name: "Play" }).click();
  await expect(player.getByRole("button", { name: "Pause" })).toBeVisible();
  await expect(player.getByTestId("audio-time")).toHaveText("0:01");
  // The note is two seconds long: it plays through, rewinds and stops.
  await expect(player.getByRole("button", { name: "Play" })).toBeVisible({ timeout: 10_000 });
  await expect(player.getByTestId("audio-time")).toHaveText("0:00");
  expect(ada.console.filter((line) => line.startsWith("Audio playback error:") || line.startsWith("Failed to play audio:"))).toEqual([]);
});

test("a vote on the demo poll reaches the other member live", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  await openChannel(ada.page, "random");
  const random = await channelId(grace.page, "random");
  const poll = await grace.page.evaluate(async (channel) => {
    const answer = await fetch(`/chat/channels/${channel}/bootstrap`, { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const { messages } = (await answer.json()) as { messages: { id: string; poll_data?: unknown; blocks?: { block_id?: string; accessory?: { action_id: string; value: string } }[] }[] };
    const message = messages.find((entry) => entry.poll_data);
    const option = message?.blocks?.find((block) => block.block_id?.startsWith("poll_option_") && block.accessory);
    return message && option?.accessory ? { id: message.id, actionId: option.accessory.action_id, value: option.accessory.value, blockId: option.block_id! } : null;
  }, random);
  expect(poll).not.toBeNull();
  // Other files post into random too: bring the poll into Ada's view.
  await ada.page.evaluate(
    ([channel, message]) => (window as unknown as { __corvaneRequestJump(c: string, m: string): void }).__corvaneRequestJump(channel!, message!),
    [random, poll!.id],
  );
  const row = ada.page.locator(`[data-message-id="${poll!.id}"]`).getByTestId(`poll-option-${poll!.blockId.slice("poll_option_".length)}`);
  await expect(row).toBeVisible();
  const before = (await row.getByTestId("poll-count").textContent()) ?? "";
  await grace.page.evaluate(async (vote) => {
    const answer = await fetch("/chat/polls/vote", {
      method: "POST",
      headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
      body: JSON.stringify({ messageId: vote.id, actionId: vote.actionId, value: vote.value }),
    });
    if (!answer.ok) throw new Error(`vote answered ${answer.status}`);
  }, poll!);
  await expect(row.getByTestId("poll-count")).not.toHaveText(before);
  await expect(row.getByTestId("poll-count")).toHaveText(/^\d+% \(\d+ votes?\)$/);
  await expect(row.locator('[data-testid="poll-voter"][title="Grace Hopper"]')).toHaveText("GH");
});
