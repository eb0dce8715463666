// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { createMemoryRouter, RouterProvider } from "react-router-dom";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setSessionNavigator } from "../../api/session/navigation";
import { makeToken } from "../../test/tokens";

const realtime = vi.hoisted(() => {
  const subscription = (_listener: (...args: never[]) => void) => () => {};
  return {
    connect: vi.fn(),
    disconnect: vi.fn(),
    joinChannel: vi.fn(),
    markChannelAsRead: vi.fn(),
    onReconnect: vi.fn(subscription),
    onUnreadUpdate: vi.fn(subscription),
    onMessage: vi.fn(subscription),
    onChannelDeleted: vi.fn(subscription),
    onChannelMembershipAdded: vi.fn(subscription),
    onPresenceBatch: vi.fn(subscription),
    onWorkspaceMembershipChanged: vi.fn(subscription),
    // The frame's call controller listens for the call events.
    onCallStarted: vi.fn(subscription),
    onCallUpdated: vi.fn(subscription),
    onCallJoined: vi.fn(subscription),
    onCallLeft: vi.fn(subscription),
    onCallDeclined: vi.fn(subscription),
    onCallMissed: vi.fn(subscription),
    onCallEnded: vi.fn(subscription),
    onCallRingingStopped: vi.fn(subscription),
  };
});
vi.mock("../../api/realtime", () => ({ getRealtimeClient: () => realtime }));

const { WorkspacePage } = await import("./WorkspacePage");
const { installWorkspaceIntegrations, resetWorkspaceIntegrations } = await import("./integrations");
const { workspaceStore } = await import("./workspaceStore");
const { installMessaging } = await import("../../messaging/messagingWiring");
const { channelStore } = await import("../../messaging/channelStoreInstance");

/** Every entry the frame calls, standing in for the modules a test does not look at. */
function installFrame(real: Parameters<typeof installWorkspaceIntegrations>[0] = {}) {
  resetWorkspaceIntegrations();
  installWorkspaceIntegrations({
    closeThread: vi.fn(),
    clearChannelStore: vi.fn(),
    bootstrapChannel: vi.fn(async () => "shown" as const),
    clearActiveChannel: vi.fn(),
    catchUpOpenChannel: vi.fn(),
    refreshTaskViews: vi.fn(),
    queryPresence: vi.fn(async () => []),
    requestNotificationPermission: vi.fn(),
    navigateToChannel: vi.fn(),
    ...real,
  });
}

/** The message store as the running interface installs it, with the realtime side stubbed. */
function installMessageStore() {
  installFrame(
    installMessaging({ realtime: { setMessageStoreHandler: vi.fn(), markChannelAsRead: vi.fn() }, onReadUpTo: vi.fn() }),
  );
}

const token = makeToken({ sub: "u-1", orgId: "org-a" });
const channels = [
  { id: "c-random", name: "random", created_at: "2024-01-01T00:00:00Z" },
  { id: "c-general", name: "general", created_at: "2024-01-02T00:00:00Z" },
];

type Answers = Record<string, () => Response | Promise<Response>>;
function serve(overrides: Answers = {}) {
  const answers: Answers = {
    "/chat/channels": () => Response.json({ channels }),
    "/main/user/orgs": () => Response.json({ orgs: [{ id: "org-a", name: "Acme", role: "owner" }], repairNeededOrganizations: [] }),
    "/main/orgs/org-a": () => Response.json({ org: { name: "Acme" } }),
    "/main/orgs/org-a/members": () => Response.json({ members: [] }),
    "/main/invitations/pending": () => Response.json({ invitations: [] }),
    "/main/auth/me": () => Response.json({ user: { id: "u-1", first_name: "Ada", last_name: "Lovelace", email: "ada@demo.test" } }),
    ...overrides,
  };
  const fetchMock = vi.fn(async (input: RequestInfo | URL) => {
    const path = new URL(String(input)).pathname;
    const answer = answers[path];
    return answer ? answer() : new Response("", { status: 404 });
  });
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

type Router = ReturnType<typeof createMemoryRouter>;

// Session operations navigate through the router, as the app's entry point wires it.
function registerNavigator(router: Router) {
  setSessionNavigator(
    (to, options) => void router.navigate(to, { replace: options?.replace ?? false }),
    () => router.state.navigation.location ?? router.state.location,
  );
}

function renderAt(entry: string) {
  const router = createMemoryRouter([{ path: "/", element: <WorkspacePage /> }], { initialEntries: [entry] });
  registerNavigator(router);
  render(<RouterProvider router={router} />);
  return router;
}

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("token", token);
  localStorage.setItem("userId", "u-1");
  Object.values(realtime).forEach((mock) => mock.mockClear());
  installFrame();
  vi.spyOn(console, "info").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.spyOn(console, "error").mockImplementation(() => {});
});

afterEach(() => {
  cleanup();
  resetWorkspaceIntegrations();
  channelStore.resetAll();
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe("workspace page", () => {
  // The first render of the file also loads the frame's modules: on a busy machine that takes a while.
  it("connects, names the workspace and opens the general channel by default", { timeout: 15_000 }, async () => {
    serve();
    const router = renderAt("/");
    expect(await screen.findByRole("heading", { name: "# general" }, { timeout: 10_000 })).toBeTruthy();
    expect(router.state.location.search).toBe("?channelId=c-general");
    expect(realtime.connect).toHaveBeenCalledWith(token);
    await waitFor(() => expect(realtime.joinChannel).toHaveBeenCalledWith("c-general"));
    expect((await screen.findAllByRole("button", { name: "Switch to Acme" })).length).toBeGreaterThan(0);
    expect(screen.getAllByText("Acme").length).toBeGreaterThan(0);
    expect(localStorage.getItem("orgId")).toBe("org-a");
    expect(localStorage.getItem("theme")).toBe("light");
  });

  it("replaces a channel that is not in the list with general", async () => {
    serve();
    const router = renderAt("/?channelId=gone");
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-general"));
  });

  it("keeps the invitations screen when a default channel is chosen", { timeout: 15_000 }, async () => {
    serve({
      "/main/invitations/pending": () =>
        Response.json({ invitations: [{ token: "inv-1", organizationName: "Orbit Labs", inviterName: "Grace Hopper", expiresInDays: 1 }] }),
    });
    const router = renderAt("/?view=invites");
    await waitFor(() => expect(router.state.location.search).toContain("channelId=c-general"));
    expect(router.state.location.search).toContain("view=invites");
    // The view's chunk loads on first use.
    expect(await screen.findByRole("heading", { name: "Choose an invitation" }, { timeout: 10_000 })).toBeTruthy();
    expect(await screen.findByText("Invited by Grace Hopper")).toBeTruthy();
    expect(screen.getByText("1d left")).toBeTruthy();
    expect(await screen.findByRole("button", { name: /Invitations/ })).toBeTruthy();
  });

  it("asks before anything happens to another e-mail's invitation, keeping the channel in the address", async () => {
    const fetchMock = serve({
      "/main/invitations/validate/inv-9/current": () =>
        Response.json({ valid: true, email: "linus@demo.test", organizationName: "Orbit Labs", organizationId: "org-o", alreadyMember: false }),
    });
    const router = renderAt("/?channelId=c-general&inviteToken=inv-9");
    const prompt = await screen.findByRole("dialog", { name: "Wrong Account for Invitation" });
    expect(within(prompt).getByText("This invitation was sent to linus@demo.test. Sign out and continue with that account to accept it.")).toBeTruthy();
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-general"));
    expect(fetchMock.mock.calls.some(([url]) => String(url).includes("/invitations/accept"))).toBe(false);
    fireEvent.click(within(prompt).getByRole("button", { name: "Dismiss" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("keeps the invitation out of the address when general is chosen while the route's loader still runs", async () => {
    let answerChannels = () => {};
    const channelsHeld = new Promise<void>((resolve) => (answerChannels = resolve));
    serve({
      "/main/invitations/validate/inv-9/current": () =>
        Response.json({ valid: true, email: "linus@demo.test", organizationName: "Orbit Labs", organizationId: "org-o", alreadyMember: false }),
      "/chat/channels": async () => {
        await channelsHeld;
        return Response.json({ channels });
      },
    });
    // As the app's workspace route does: a changed invitation runs the loader again,
    // and here that loader waits until the test lets it go.
    let releaseLoader = () => {};
    const loaderHeld = new Promise<void>((resolve) => (releaseLoader = resolve));
    let loads = 0;
    const router = createMemoryRouter(
      [
        {
          path: "/",
          element: <WorkspacePage />,
          loader: async () => {
            if (loads++ > 0) await loaderHeld;
            return null;
          },
          shouldRevalidate: ({ currentUrl, nextUrl }) =>
            currentUrl.searchParams.get("inviteToken") !== nextUrl.searchParams.get("inviteToken"),
        },
      ],
      { initialEntries: ["/?inviteToken=inv-9"] },
    );
    registerNavigator(router);
    render(<RouterProvider router={router} />);
    await screen.findByRole("dialog", { name: "Wrong Account for Invitation" });
    await waitFor(() => expect(router.state.navigation.location?.search).toBe(""));
    // The channel list answers while the address change waits for the loader.
    answerChannels();
    await waitFor(() => expect(router.state.navigation.location?.search).toBe("?channelId=c-general"));
    releaseLoader();
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-general"));
    expect(router.state.navigation.state).toBe("idle");
    fireEvent.click(within(screen.getByRole("dialog")).getByRole("button", { name: "Dismiss" }));
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("fills the window with the invitations for an account without any organization, and joins one", { timeout: 15_000 }, async () => {
    localStorage.setItem("token", makeToken({ sub: "u-1" }));
    const joined = makeToken({ sub: "u-1", orgId: "org-o" });
    const fetchMock = serve({
      "/main/user/orgs": () => Response.json({ orgs: [], repairNeededOrganizations: [] }),
      "/main/invitations/pending": () =>
        Response.json({ invitations: [{ token: "inv-1", organizationName: "Orbit Labs", inviterName: "Grace Hopper", expiresInDays: 3 }] }),
      "/main/invitations/accept": () => Response.json({ token: joined, orgId: "org-o" }),
    });
    renderAt("/");
    expect(await screen.findByRole("heading", { name: "Choose how you want to continue" }, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByText("Signed in as ada@demo.test")).toBeTruthy();
    fireEvent.click(await screen.findByRole("button", { name: "Join workspace" }));
    await waitFor(() => expect(localStorage.getItem("token")).toBe(joined));
    const accept = fetchMock.mock.calls.find(([url]) => String(url).endsWith("/invitations/accept"));
    const init = (accept as unknown[] | undefined)?.[1] as RequestInit | undefined;
    expect(JSON.parse(String(init?.body))).toEqual({ token: "inv-1" });
  });

  it("empties the frame for an organization the account does not belong to", async () => {
    serve({ "/main/user/orgs": () => Response.json({ orgs: [{ id: "org-b", name: "Beta", role: "member" }], repairNeededOrganizations: [] }) });
    renderAt("/?channelId=c-general");
    expect(await screen.findByText("Welcome to Corvane")).toBeTruthy();
    await waitFor(() => expect(localStorage.getItem("orgId")).toBeNull());
    expect(realtime.disconnect).toHaveBeenCalled();
    expect(screen.queryByText("general")).toBeNull();
  });

  it("shows the load error and reloads with Try Again", { timeout: 10_000 }, async () => {
    let failing = true;
    serve({
      "/chat/channels": () => (failing ? Response.json({ error: "bad" }, { status: 400 }) : Response.json({ channels })),
    });
    renderAt("/");
    expect(await screen.findByText("Workspace failed to load")).toBeTruthy();
    expect(screen.getByText("We could not load this workspace right now.")).toBeTruthy();
    failing = false;
    fireEvent.click(screen.getByRole("button", { name: "Try Again" }));
    expect(await screen.findByRole("heading", { name: "# general" }, { timeout: 3000 })).toBeTruthy();
  });

  it("keeps the workspace when its organizations cannot be loaded, and tries again on request", { timeout: 15_000 }, async () => {
    let failing = true;
    serve({
      "/main/user/orgs": () =>
        failing
          ? new Response("", { status: 503 })
          : Response.json({ orgs: [{ id: "org-a", name: "Acme", role: "owner" }], repairNeededOrganizations: [] }),
    });
    renderAt("/");
    const notice = await screen.findByRole("alert", {}, { timeout: 8000 });
    expect(notice.textContent).toContain("Failed to load user organizations");
    expect(screen.getByRole("heading", { name: "# general" })).toBeTruthy();
    expect(screen.queryByText("Choose how you want to continue")).toBeNull();
    expect(localStorage.getItem("orgId")).toBe("org-a");
    expect(realtime.disconnect).not.toHaveBeenCalled();
    failing = false;
    fireEvent.click(within(notice).getByRole("button", { name: "Try Again" }));
    await waitFor(() => expect(screen.queryByRole("alert")).toBeNull(), { timeout: 5000 });
    expect((await screen.findAllByRole("button", { name: "Switch to Acme" })).length).toBeGreaterThan(0);
  });

  it("shows an empty workspace named Corvane when access is refused", async () => {
    serve({
      "/chat/channels": () => new Response("", { status: 403 }),
      "/main/orgs/org-a": () => new Response("", { status: 409 }),
      "/main/user/orgs": () => new Response("", { status: 500 }),
    });
    renderAt("/");
    expect(await screen.findByText("Welcome to Corvane")).toBeTruthy();
    await waitFor(() => expect(screen.getByText("Search Corvane")).toBeTruthy());
  });

  it("shows the open channel's messages with their authors", async () => {
    installMessageStore();
    serve({
      "/main/orgs/org-a/members": () =>
        Response.json({ members: [{ id: "u-2", first_name: "Grace", last_name: "Hopper", email: "grace@demo.test" }] }),
      "/main/users/u-2": () =>
        Response.json({ user: { id: "u-2", firstName: "Grace", lastName: "Hopper", fullName: "Grace Hopper", email: "grace@demo.test" } }),
      "/chat/channels/c-general/bootstrap": () =>
        Response.json({
          messages: [
            { id: 7, user_id: "u-2", text: "<p>Morning all</p>", timestamp: Date.now() - 60_000 },
            { id: 8, user_id: "u-1", text: "<p>Morning Grace</p>", timestamp: Date.now() },
          ],
          hasMore: false,
          latestSeq: 8,
        }),
      "/chat/channels/c-general/messages/paginated": () => Response.json({ messages: [] }),
    });
    renderAt("/");
    expect(await screen.findByText("Morning all", {}, { timeout: 3000 })).toBeTruthy();
    expect(screen.getByText("Morning Grace")).toBeTruthy();
    // Another member's name comes from the user lookup; the caller's own reads "You".
    const list = within(screen.getByTestId("message-scroller"));
    expect(await list.findByText("Grace Hopper")).toBeTruthy();
    expect(list.getByText("You")).toBeTruthy();
  });

  it("moves off a channel whose bootstrap answers 404 and reloads the list", { timeout: 15_000 }, async () => {
    installMessageStore();
    const fetchMock = serve({
      "/chat/channels/c-general/bootstrap": () => Response.json({ error: "Channel not found" }, { status: 404 }),
      "/chat/channels/c-random/bootstrap": () => Response.json({ messages: [], hasMore: false }),
    });
    const router = renderAt("/?channelId=c-general");
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-random"), { timeout: 3000 });
    expect(console.warn).toHaveBeenCalledWith(
      "[MainApp] Selected channel is unavailable in this workspace, refreshing channel list:",
      "c-general",
    );
    const loads = (path: string) => fetchMock.mock.calls.filter(([input]) => new URL(String(input)).pathname === path).length;
    await waitFor(() => expect(loads("/chat/channels")).toBe(2));
    expect(await screen.findByRole("heading", { name: "# random" }, { timeout: 3000 })).toBeTruthy();
    // Only the channel list is read again: no reconnect, no other loader.
    expect(realtime.connect).toHaveBeenCalledTimes(1);
    expect(["/main/user/orgs", "/main/orgs/org-a/members", "/main/invitations/pending"].map(loads)).toEqual([1, 1, 1]);

    // Chosen again, the channel is found gone again.
    await act(() => router.navigate("/?channelId=c-general", { replace: true }));
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-random"), { timeout: 3000 });
    await waitFor(() => expect(loads("/chat/channels")).toBe(3));
  });

  it("applies presence batches to the members, unknown states as unknown", async () => {
    serve({
      "/main/orgs/org-a/members": () =>
        Response.json({
          members: [
            { id: "u-2", first_name: "Grace", last_name: "Hopper", email: "grace@demo.test" },
            { id: "u-3", first_name: "Linus", last_name: "T", email: "linus@demo.test" },
          ],
        }),
    });
    renderAt("/");
    await waitFor(() => expect(workspaceStore.getState().members).toHaveLength(2), { timeout: 3000 });
    const listener = realtime.onPresenceBatch.mock.calls.at(-1)?.[0] as unknown as (users: unknown[]) => void;
    listener([
      { userId: "u-2", presence: "online" },
      { userId: "u-3", presence: "busy" },
    ]);
    const members = workspaceStore.getState().members;
    expect(members.map((member) => [member.id, member.presence])).toEqual([
      ["u-2", "online"],
      ["u-3", "unknown"],
    ]);
    listener([{ userId: "u-3", presence: "away" }]);
    expect(workspaceStore.getState().presence).toEqual({ "u-2": "online", "u-3": "away" });
  });

  it("shows unread counts live and reads the channel once it is opened", async () => {
    serve();
    const router = renderAt("/");
    await waitFor(() => expect(router.state.location.search).toBe("?channelId=c-general"));
    const unread = realtime.onUnreadUpdate.mock.calls.at(-1)?.[0] as unknown as (id: string, count: number, seq: number | null) => void;
    act(() => unread("c-random", 2, 8));
    const row = await screen.findByRole("button", { name: "random" });
    expect(row.getAttribute("data-unread")).toBe("2");
    expect(realtime.markChannelAsRead).not.toHaveBeenCalled();

    act(() => void router.navigate("/?channelId=c-random"));
    await waitFor(() => expect(realtime.markChannelAsRead).toHaveBeenCalledWith("c-random", expect.objectContaining({ lastReadSeq: 8 })));
    expect(screen.getByRole("button", { name: "random" }).getAttribute("data-unread")).toBeNull();
    // The service's count from before it saw the receipt does not bring the badge back.
    act(() => unread("c-random", 2, 8));
    expect(screen.getByRole("button", { name: "random" }).getAttribute("data-unread")).toBeNull();
  });
});
