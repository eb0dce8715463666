import { expect, test, type Page } from "@playwright/test";
import { fileURLToPath } from "node:url";
import { channelId, closeMembers, composer, expectAuthenticated, joinAs, messageItems, openChannel, uniqueText } from "../support/chat";
import { demo } from "../support/demo";

// Messages are posted fresh in #random; the seeded content stays as it is.
test.setTimeout(150_000);
// Chromium's fake microphone stands in for a real one (the file's own browser, with the suite's options).
test.use({
  launchOptions: {
    executablePath: process.env.CHROMIUM_PATH ?? "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
      "--use-fake-device-for-media-stream",
      "--use-fake-ui-for-media-stream",
    ],
  },
});
test.afterEach(async ({}, testInfo) => closeMembers(testInfo));

const HEIC_FIXTURE = fileURLToPath(new URL("../fixtures/photo.HEIC", import.meta.url));

async function pair(browser: Parameters<typeof joinAs>[0]) {
  const ada = await joinAs(browser, demo.ada);
  const grace = await joinAs(browser, demo.grace);
  await expectAuthenticated(ada);
  await expectAuthenticated(grace);
  await openChannel(ada.page, "random");
  await openChannel(grace.page, "random");
  return { ada: ada.page, grace: grace.page };
}

/** The names of the files the service holds on the channel's newest message. */
async function newestAttachmentNames(page: Page, channel: string): Promise<{ text: string; names: string[]; types: string[] }> {
  return page.evaluate(async (id) => {
    const answer = await fetch(`/chat/channels/${id}/bootstrap`, { headers: { Authorization: `Bearer ${localStorage.getItem("token")}` } });
    const { messages } = (await answer.json()) as { messages: { text: string; attachments?: { name?: string; content_type?: string; contentType?: string }[] }[] };
    const newest = messages[messages.length - 1];
    const files = newest?.attachments ?? [];
    return { text: newest?.text ?? "", names: files.map((f) => f.name ?? ""), types: files.map((f) => f.contentType ?? f.content_type ?? "") };
  }, channel);
}

async function paste(page: Page, text: string): Promise<void> {
  await composer(page, "random").evaluate((field, pasted) => {
    const data = new DataTransfer();
    data.setData("text/plain", pasted);
    field.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

test("mentions, /poll, pasted code and drafts reach the other member as written", async ({ browser }) => {
  const { ada, grace } = await pair(browser);
  const field = composer(ada, "random");

  // Enter with the mention list open picks Grace and sends nothing.
  await field.click();
  await field.pressSequentially("@Grac");
  const list = ada.getByRole("listbox", { name: "Mention someone" });
  await expect(list.getByRole("option", { selected: true })).toContainText("Grace Hopper");
  await field.press("Enter");
  await expect(list).toBeHidden();
  await expect(field.locator('span.mention[data-id][data-label="Grace Hopper"]')).toHaveText("@Grace Hopper");
  const note = uniqueText("ping");
  await field.pressSequentially(note);
  await field.press("Enter");
  await expect(field).toHaveText("");
  const arrived = messageItems(grace).filter({ hasText: note });
  await expect(arrived.locator('span.mention[data-label="Grace Hopper"]')).toBeVisible();

  // "/poll" and "Send" open the dialog and post nothing; a blank option is left out.
  const before = await messageItems(grace).count();
  await field.pressSequentially("/poll");
  await ada.keyboard.press("Escape");
  await ada.getByRole("button", { name: "Send", exact: true }).click();
  const dialog = ada.getByRole("dialog", { name: "Create Poll" });
  await expect(dialog).toBeVisible();
  const question = uniqueText("Lunch?");
  await dialog.getByLabel("Question").fill(question);
  await dialog.getByRole("textbox", { name: "Option 1", exact: true }).fill("Yes");
  await dialog.getByRole("textbox", { name: "Option 2", exact: true }).fill("  ");
  await dialog.getByRole("button", { name: "Add Option" }).click();
  await dialog.getByRole("textbox", { name: "Option 3", exact: true }).fill("No");
  await dialog.getByRole("button", { name: "Create Poll" }).click();
  await expect(dialog).toBeHidden();
  await expect(field).toHaveText("");
  const poll = messageItems(grace).filter({ hasText: question });
  await expect(poll.getByRole("button", { name: /Vote/ })).toHaveCount(2);
  expect(await messageItems(grace).count()).toBe(before + 1);

  // Indented JavaScript pasted as text becomes one javascript code block.
  const marker = uniqueText("pasted").replace(/\W/g, "_");
  await paste(ada, `const ${marker} = items.map((item) => {\n  return item.id;\n});`);
  await expect(field.locator("pre code")).toHaveCount(1);
  await expect(field.getByRole("combobox", { name: "Code language" })).toHaveValue("javascript");
  await field.press("Enter");
  await expect(messageItems(grace).filter({ hasText: marker }).locator("pre")).toBeVisible();
  const random = await channelId(ada, "random");
  expect((await newestAttachmentNames(ada, random)).text).toContain('<pre><code class="language-javascript">');

  // A draft stays with its conversation: #general opens empty and Enter posts nothing there.
  const draft = uniqueText("draft for random");
  await field.pressSequentially(draft);
  await openChannel(ada, "general");
  const general = composer(ada, "general");
  await expect(general).toHaveText("");
  await general.press("Enter");
  await openChannel(ada, "random");
  await expect(composer(ada, "random")).toHaveText(draft);
  await expect(messageItems(grace).filter({ hasText: draft })).toHaveCount(0);
});

test("a refused second upload is retried alone, HEIC photos go out as JPEG, and a voice message arrives", async ({ browser }) => {
  const { ada, grace } = await pair(browser);
  const random = await channelId(ada, "random");
  const field = composer(ada, "random");
  const uploads: { fileName: string; contentType: string }[] = [];
  let refuseNext = false;
  await ada.route("**/main/upload", async (route) => {
    const body = route.request().postDataJSON() as { fileName: string; contentType: string };
    uploads.push({ fileName: body.fileName, contentType: body.contentType });
    if (body.fileName === "second.txt" && refuseNext) {
      refuseNext = false;
      await route.fulfill({ status: 507, contentType: "application/json", body: JSON.stringify({ error: "Storage is full" }) });
      return;
    }
    await route.continue();
  });

  refuseNext = true;
  const files = ada.getByTestId("composer-file-input");
  await files.setInputFiles([
    { name: "first.txt", mimeType: "text/plain", buffer: Buffer.from("one") },
    { name: "second.txt", mimeType: "text/plain", buffer: Buffer.from("two") },
  ]);
  const text = uniqueText("two files");
  await field.click();
  await field.pressSequentially(text);
  await ada.getByRole("button", { name: "Send", exact: true }).click();
  const attachments = ada.getByRole("list", { name: "Attachments" });
  await expect(attachments.getByText("Storage is full")).toBeVisible();
  await expect(attachments.getByText("Error", { exact: true })).toBeVisible();
  await expect(field).toContainText(text);
  await ada.getByRole("button", { name: "Send", exact: true }).click();
  await expect(attachments).toBeHidden();
  expect(uploads.map((u) => u.fileName)).toEqual(["first.txt", "second.txt", "second.txt"]);
  await expect(messageItems(grace).filter({ hasText: text })).toBeVisible();
  expect((await newestAttachmentNames(grace, random)).names).toEqual(["first.txt", "second.txt"]);

  // HEIC is converted before upload.
  uploads.length = 0;
  await files.setInputFiles(HEIC_FIXTURE);
  await ada.getByRole("button", { name: "Send", exact: true }).click();
  // The converter loads and decodes in the page: slow on a busy machine.
  await expect(attachments).toBeHidden({ timeout: 75_000 });
  expect(uploads).toEqual([{ fileName: "photo.jpg", contentType: "image/jpeg" }]);
  await expect.poll(async () => (await newestAttachmentNames(grace, random)).types).toEqual(["image/jpeg"]);

  // Voice: Chromium's fake microphone records; "Send" in the dialog adds the file, "Send" posts it.
  await ada.getByRole("button", { name: "Record voice message" }).click();
  const recorder = ada.getByRole("dialog", { name: "Recording..." });
  await expect(recorder).toBeVisible();
  await expect(recorder.getByLabel("Elapsed time")).toHaveText("0:01", { timeout: 5_000 });
  await recorder.getByRole("button", { name: "Send" }).click();
  await expect(attachments.getByText(/^voice-message-\d+\.webm$/)).toBeVisible();
  await ada.getByRole("button", { name: "Send", exact: true }).click();
  await expect(attachments).toBeHidden();
  await expect.poll(async () => (await newestAttachmentNames(grace, random)).names[0] ?? "").toMatch(/^voice-message-\d+\.webm$/);
});
