import { expect, test, type APIRequestContext, type Browser, type BrowserContext, type Locator, type Page } from "@playwright/test";
import { demo, demoPassword, openWorkspace } from "../support/demo";
import { serviceOrigin } from "../support/service";

// Ada and Grace call each other in a direct conversation of their own in Orbit
// Labs, so the demo's seeded conversations keep their history. The meeting kit
// cannot reach its own service from here: every request to another host is
// aborted, so its initialisation fails at once and the body shows that error.
const ORBIT_LABS = "0d000000-0000-4000-8000-000000000002";
const GRACE_ID = "0d000000-0000-4000-8000-000000000102";

interface Person {
  context: BrowserContext;
  page: Page;
  timings: Array<{ traceId: string; phase: string }>;
}

const people: Person[] = [];

async function asSignedIn<T>(page: Page, method: "GET" | "POST", path: string, body?: unknown): Promise<T> {
  return page.evaluate(
    async ({ method, path, body }) => {
      const answer = await fetch(path, {
        method,
        headers: { Authorization: `Bearer ${localStorage.getItem("token")}`, "Content-Type": "application/json" },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
      if (!answer.ok) throw new Error(`${method} ${path}: ${answer.status}`);
      return answer.json();
    },
    { method, path, body },
  ) as Promise<T>;
}

/** The one direct conversation between the two, made through the service before either page loads. */
async function directConversation(request: APIRequestContext): Promise<string> {
  const login = await request.post("/main/auth/login", { data: { email: demo.ada, password: demoPassword, explicitWorkspaceSelection: true } });
  expect(login.status()).toBe(200);
  const signedIn = (await login.json()) as { token: string };
  const switched = await request.post("/main/auth/switch-org", { headers: { Authorization: `Bearer ${signedIn.token}` }, data: { orgId: ORBIT_LABS } });
  expect(switched.status()).toBe(200);
  const { token } = (await switched.json()) as { token: string };
  const made = await request.post("/chat/dms", { headers: { Authorization: `Bearer ${token}` }, data: { orgId: ORBIT_LABS, otherUserId: GRACE_ID } });
  expect(made.ok()).toBe(true);
  return ((await made.json()) as { channel: { id: string } }).channel.id;
}

/** Opens the workspace and, from the sidebar, the conversation with the other one. */
async function enter(browser: Browser, who: "ada" | "grace"): Promise<Person> {
  const context = await browser.newContext();
  await context.route((url) => url.origin !== serviceOrigin, (route) => route.abort());
  const page = await context.newPage();
  const timings: Person["timings"] = [];
  page.on("console", (message) => {
    const text = message.text();
    if (!text.startsWith("[CallTiming]")) return;
    const traceId = /traceId: ([^,}]+)/.exec(text)?.[1] ?? "";
    const phase = /phase: ([a-z_]+)/.exec(text)?.[1] ?? "";
    timings.push({ traceId, phase });
  });
  await openWorkspace(page, demo[who], "Orbit Labs");
  const otherName = who === "ada" ? "Grace Hopper" : "Ada Lovelace";
  // Two members loading beside the other shard on two cores can be slow to list their conversations.
  await page.locator("button[data-dm-id]", { hasText: otherName }).click({ timeout: 30_000 });
  await expect(page.getByRole("heading", { name: otherName, exact: true, level: 1 })).toBeVisible();
  // The composer is a disabled placeholder until the history has loaded, so the cards counted next are all there.
  await expect(page.getByRole("textbox", { name: `Message ${otherName}`, exact: true })).not.toHaveAttribute("aria-disabled", "true", { timeout: 30_000 });
  const person = { context, page, timings };
  people.push(person);
  return person;
}

const meeting = (page: Page): Locator => page.getByRole("region", { name: "Meeting" });
const banner = (page: Page): Locator => page.getByRole("region", { name: "Call" });
const cards = (page: Page): Locator => page.locator('[data-call-card="start"]');

test.afterEach(async () => {
  for (const person of people.splice(0)) await person.context.close();
});

// Two members signing in beside the other shard on two cores take most of this.
test.setTimeout(180_000);

test("calls in a direct conversation: ringing, joining, ending, declining, cancelling, joining by starting, ringing out", async ({ browser, request }) => {
  const dm = await directConversation(request);
  const ada = await enter(browser, "ada");
  const grace = await enter(browser, "grace");
  const activeCall = async () => (await asSignedIn<{ call: unknown }>(ada.page, "GET", `/chat/channels/${dm}/calls/active`)).call;
  const adaCards = await cards(ada.page).count();
  const graceCards = await cards(grace.page).count();

  // The create answer is held back a moment so the starting state can be seen.
  await ada.page.route("**/chat/channels/*/calls", async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 800));
    await route.continue();
  });
  await ada.page.getByRole("button", { name: "Start audio call" }).click();
  await expect(meeting(ada.page)).toContainText("Starting call...");
  await expect(meeting(ada.page).getByRole("button", { name: "Leave" })).toBeVisible();
  await expect(meeting(ada.page).getByRole("alert")).toHaveClass(/text-red-500/);
  await expect
    .poll(() => ada.timings.map((entry) => entry.phase))
    .toEqual(["client_click", "backend_request_start", "backend_response", "sdk_init_start", "sdk_init_error"]);
  expect(new Set(ada.timings.map((entry) => entry.traceId)).size).toBe(1);

  // Grace hears the ring live, joins, leaves (Ada stays on) and comes back.
  await expect(banner(grace.page)).toContainText("Ringing. Join when ready.");
  await banner(grace.page).getByRole("button", { name: "Join" }).click();
  await expect(meeting(grace.page).getByRole("button", { name: "Leave" })).toBeVisible();
  await meeting(grace.page).getByRole("button", { name: "Leave" }).click();
  await expect(meeting(grace.page)).toHaveCount(0);
  await expect(banner(grace.page)).toContainText("Live. Join when ready.");
  await expect(meeting(ada.page)).toBeVisible();
  await banner(grace.page).getByRole("button", { name: "Join" }).click();
  await expect(meeting(grace.page).getByRole("button", { name: "Leave" })).toBeVisible();

  // Ada ends it for both; each side keeps one ended card and none of the chatter.
  await meeting(ada.page).getByRole("button", { name: "End" }).click();
  for (const [page, before] of [
    [ada.page, adaCards],
    [grace.page, graceCards],
  ] as const) {
    await expect(meeting(page)).toHaveCount(0);
    await expect(banner(page)).toHaveCount(0);
    await expect(cards(page)).toHaveCount(before + 1);
    await expect(cards(page).last()).toContainText("Audio call");
    await expect(cards(page).last()).toContainText(/Started · Ended · \d+s/);
    await expect(page.getByText(/^(Joined|Left) the call\.$/)).toHaveCount(0);
  }
  expect(await activeCall()).toBeNull();

  // Grace declines a video call: in a direct conversation that ends it, and Ada's view closes.
  await ada.page.getByRole("button", { name: "Start video call" }).click();
  await expect(banner(grace.page)).toContainText("Video call");
  await banner(grace.page).getByRole("button", { name: "Decline" }).click();
  await expect(meeting(ada.page)).toHaveCount(0);
  await expect(banner(ada.page)).toHaveCount(0);
  await expect(banner(grace.page)).toHaveCount(0);

  // Cancel while the create request is still out: the call made meanwhile is ended.
  await ada.page.route("**/chat/channels/*/calls", async (route) => {
    await new Promise((resolve) => setTimeout(resolve, 1200));
    await route.continue();
  });
  const beforeCancel = await cards(ada.page).count();
  await ada.page.getByRole("button", { name: "Start audio call" }).click();
  await meeting(ada.page).getByRole("button", { name: "Cancel" }).click();
  await expect(meeting(ada.page)).toHaveCount(0);
  // The held request is answered and then undone: its card appears already ended.
  await expect(cards(ada.page)).toHaveCount(beforeCancel + 1);
  await expect(cards(ada.page).last()).toContainText("Audio call");
  await expect(cards(ada.page).last()).toContainText("Started · Ended");
  await expect.poll(activeCall).toBeNull();
  await ada.page.unroute("**/chat/channels/*/calls");

  // Grace starting a call while Ada's rings joins Ada's call instead of a second one.
  await ada.page.getByRole("button", { name: "Start audio call" }).click();
  await expect(banner(grace.page)).toContainText("Ringing. Join when ready.");
  await grace.page.getByRole("button", { name: "Start audio call" }).click();
  await expect(meeting(grace.page).getByRole("button", { name: "Leave" })).toBeVisible();
  await expect.poll(async () => ((await activeCall()) as { status?: string } | null)?.status).toBe("live");
  await meeting(ada.page).getByRole("button", { name: "End" }).click();
  await expect(meeting(grace.page)).toHaveCount(0);

  // A call nobody answers ends by itself once it has rung out.
  await asSignedIn(ada.page, "POST", "/__test/calls/ring-ms", { ms: 3000 });
  try {
    const before = await cards(grace.page).count();
    await ada.page.getByRole("button", { name: "Start audio call" }).click();
    await expect(banner(grace.page)).toBeVisible();
    await expect(meeting(ada.page)).toHaveCount(0);
    await expect(banner(grace.page)).toHaveCount(0);
    await expect(cards(grace.page)).toHaveCount(before + 1);
    // A missed call's card is ended without a duration; the notice itself is not listed.
    await expect(cards(grace.page).last()).toContainText("Started · Ended");
    await expect(cards(grace.page).last()).not.toContainText(/\d+s/);
    await expect(grace.page.getByText("Call missed.")).toHaveCount(0);
    expect(await activeCall()).toBeNull();
  } finally {
    await asSignedIn(ada.page, "POST", "/__test/calls/ring-ms", { ms: 45000 });
  }
});
