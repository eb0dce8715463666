import { expect, test, type Locator, type Page } from "@playwright/test";
import { closeMembers, joinAs, uniqueText } from "../support/chat";
import { demo } from "../support/demo";

// Two members, uploads and a reload: slower than one screen.
test.setTimeout(120_000);

test.afterEach(async ({}, testInfo) => {
  await closeMembers(testInfo);
});

/** A board of its own with one list and one card, made through the tasks API with the page's session. */
async function boardWithCard(page: Page, title: string): Promise<{ boardId: string; cardId: string }> {
  return page.evaluate(
    async ({ boardName, title }) => {
      const call = async (path: string, body: unknown) => {
        const answer = await fetch(`/chat${path}`, {
          method: "POST",
          headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
          body: JSON.stringify(body),
        });
        if (!answer.ok) throw new Error(`POST ${path} answered ${answer.status}`);
        return answer.json();
      };
      const { board } = await call("/task-boards", { name: boardName });
      const { list } = await call(`/task-boards/${board.id}/lists`, { name: "Files" });
      const { card } = await call(`/task-lists/${list.id}/cards`, { title });
      return { boardId: board.id as string, cardId: card.id as string };
    },
    { boardName: uniqueText("Board"), title },
  );
}

async function openCard(page: Page, boardId: string, title: string): Promise<Locator> {
  await page.goto(`/?view=tasks&boardId=${boardId}`);
  await page.locator("[data-card-id]").filter({ hasText: title }).click();
  const dialog = page.getByRole("dialog", { name: "Card details" });
  await expect(dialog.getByText("No checklist items yet.")).toBeVisible();
  return dialog;
}

function textFile(name: string, text: string) {
  return { name, mimeType: "text/plain", buffer: Buffer.from(text) };
}

function pendingRow(dialog: Locator, name: string): Locator {
  return dialog.getByRole("list", { name: "Files to upload" }).getByRole("listitem").filter({ hasText: name });
}

test("a file ada attaches stays after a reload, and grace sees and opens it", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const title = uniqueText("Card with a file");
  const { boardId } = await boardWithCard(ada.page, title);
  const contents = `release notes ${uniqueText("v")}`;

  const dialog = await openCard(ada.page, boardId, title);
  await expect(dialog.getByText("No attachments yet.")).toBeVisible();
  await dialog.getByLabel("Choose files to attach").setInputFiles([textFile("notes.txt", contents)]);
  await expect(pendingRow(dialog, "notes.txt")).toBeVisible();
  await dialog.getByRole("button", { name: "Upload", exact: true }).click();
  await expect(dialog.getByRole("link", { name: "notes.txt" })).toBeVisible();
  await expect(dialog.getByRole("list", { name: "Files to upload" })).toHaveCount(0);

  await ada.page.reload();
  const again = await openCard(ada.page, boardId, title);
  await expect(again.getByRole("link", { name: "notes.txt" })).toBeVisible();

  const grace = await joinAs(browser, demo.grace);
  const graceDialog = await openCard(grace.page, boardId, title);
  const link = graceDialog.getByRole("link", { name: "notes.txt" });
  await expect(link).toBeVisible();
  const href = await link.getAttribute("href");
  expect(href).toBeTruthy();
  const served = await grace.page.request.get(href ?? "");
  expect(served.status()).toBe(200);
  expect(await served.text()).toBe(contents);
});

test("a refused upload shows its error; the next try sends only that file and both attach", async ({ browser }) => {
  const ada = await joinAs(browser, demo.ada);
  const title = uniqueText("Card with two files");
  const { boardId } = await boardWithCard(ada.page, title);
  const sent: string[] = [];
  let refuse = true;
  await ada.page.route("**/main/upload", async (route) => {
    const body = route.request().postDataJSON() as { fileName: string };
    sent.push(body.fileName);
    if (body.fileName === "big.bin" && refuse) {
      refuse = false;
      await route.fulfill({ status: 413, contentType: "application/json", body: JSON.stringify({ error: "File is too large (at most 25 MiB)" }) });
      return;
    }
    await route.continue();
  });

  const dialog = await openCard(ada.page, boardId, title);
  await dialog
    .getByLabel("Choose files to attach")
    .setInputFiles([textFile("small.txt", "small"), { name: "big.bin", mimeType: "application/octet-stream", buffer: Buffer.from([1, 2, 3]) }]);
  await dialog.getByRole("button", { name: "Upload", exact: true }).click();

  const big = pendingRow(dialog, "big.bin");
  await expect(big.getByText("Error", { exact: true })).toBeVisible();
  await expect(big.getByText("File is too large (at most 25 MiB)")).toBeVisible();
  await expect(pendingRow(dialog, "small.txt").getByLabel("Uploaded")).toBeVisible();
  await expect(dialog.getByText("No attachments yet.")).toBeVisible();

  await dialog.getByRole("button", { name: "Upload", exact: true }).click();
  await expect(dialog.getByRole("link", { name: "small.txt" })).toBeVisible();
  await expect(dialog.getByRole("link", { name: "big.bin" })).toBeVisible();
  await expect(dialog.getByRole("list", { name: "Files to upload" })).toHaveCount(0);
  expect(sent).toEqual(["small.txt", "big.bin", "big.bin"]);
});
