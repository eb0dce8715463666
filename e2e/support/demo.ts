import { expect, type Page } from "@playwright/test";

export const demoPassword = process.env.CORVANE_DEMO_PASSWORD ?? "corvane-demo";

export const demo = {
  ada: "ada@demo.test",
  grace: "grace@demo.test",
  linus: "linus@demo.test",
  margaret: "margaret@demo.test",
} as const;

/** Signs in through the sign-in screen; the account then picks a workspace. */
export async function signIn(page: Page, email: string, password = demoPassword): Promise<void> {
  await page.goto("/login");
  await page.getByLabel("Email address").fill(email);
  await page.getByLabel("Password", { exact: true }).fill(password);
  await page.getByRole("button", { name: "Sign in", exact: true }).click();
  await expect(page).toHaveURL(/\/select-workspace$/);
}

/**
 * Signs in through the service and opens the named workspace straight away, the
 * way a reload finds a stored session: the sign-in screen and the chooser have
 * tests of their own (auth, workspace), every other test only needs a member
 * inside, and the two screens cost seconds per member on a busy machine.
 */
export async function openWorkspace(page: Page, email: string, orgName: string): Promise<void> {
  const login = await page.request.post("/main/auth/login", {
    data: { email, password: demoPassword, explicitWorkspaceSelection: true },
  });
  expect(login.status(), `sign-in of ${email}`).toBe(200);
  const { token, userId } = (await login.json()) as { token: string; userId: string };
  const auth = { Authorization: `Bearer ${token}` };
  const orgs = (await (await page.request.get("/main/user/orgs", { headers: auth })).json()) as { orgs: { id: string; name: string }[] };
  const named = new RegExp(orgName);
  const org = orgs.orgs.find((candidate) => named.test(candidate.name));
  if (!org) throw new Error(`${email} has no workspace named ${orgName}`);
  const switched = await page.request.post("/main/auth/switch-org", { headers: auth, data: { orgId: org.id } });
  expect(switched.status(), `opening ${orgName} for ${email}`).toBe(200);
  const bound = (await switched.json()) as { token: string };
  // Any document of the origin gives the storage; the health answer is the cheapest.
  await page.goto("/main/health");
  await page.evaluate(
    ({ token: stored, userId: user, orgId }) => {
      localStorage.setItem("token", stored);
      localStorage.setItem("userId", user);
      localStorage.setItem("orgId", orgId);
    },
    { token: bound.token, userId, orgId: org.id },
  );
  await page.goto("/");
  // The whole workspace loads before the address names its channel.
  await expect(page).toHaveURL(/\/\?.*channelId=/, { timeout: 30_000 });
}
