// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Channel } from "../../api/chat/channels";
import { CorvaneApiError } from "../../api/request";
import { LoadKeyHolder } from "./loadKey";
import { loadChannels, loadOrgDetails, loadOrgMembers, loadUserOrganizations, type LoadScope } from "./loaders";
import { WorkspaceLoadStatusError } from "../../api/workspaceApi";
import { workspaceActions, workspaceStore } from "./workspaceStore";

const channel = (id: string, created_at: string, org_id?: string): Channel => ({ id, name: id, created_at, ...(org_id ? { org_id } : {}) });

function scope(api: LoadScope["api"], keys = new LoadKeyHolder("tok:org")) {
  return {
    token: "tok",
    orgId: "org",
    userId: "me",
    key: "tok:org",
    keys,
    onSessionInvalid: vi.fn<() => void>(),
    retry: { sleep: async () => {}, random: () => 0 },
    api,
  } satisfies LoadScope;
}

beforeEach(() => {
  workspaceActions.reset();
  vi.spyOn(console, "error").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

describe("loadChannels", () => {
  it("orders by creation, fills in the organization and marks the list loaded", async () => {
    const listChannels = vi.fn(async () => [channel("b", "2024-02-01T00:00:00Z", "other"), channel("a", "2024-01-01T00:00:00Z")]);
    await loadChannels(scope({ listChannels }));
    const state = workspaceStore.getState();
    expect(state.channels.map((c) => [c.id, c.org_id])).toEqual([
      ["a", "org"],
      ["b", "other"],
    ]);
    expect(state.channelsLoaded).toBe(true);
    expect(state.channelError).toBeNull();
  });

  it("passes the list through the local read marks", async () => {
    workspaceActions.raiseReadMark("a", 42);
    const stale = { ...channel("a", "2024-01-01T00:00:00Z"), last_message_seq: 40, unread_count: 3 };
    const newer = { ...channel("b", "2024-01-02T00:00:00Z"), last_message_seq: 43, unread_count: 2 };
    await loadChannels(scope({ listChannels: vi.fn(async () => [stale, newer]) }));
    expect(workspaceStore.getState().channels.map((c) => [c.id, c.unread_count])).toEqual([
      ["a", 0],
      ["b", 2],
    ]);
  });

  it.each<[string, unknown, { invalid: boolean; error: string | null; loaded: boolean }]>([
    ["401 ends the session", new CorvaneApiError("no", 401, null), { invalid: true, error: null, loaded: false }],
    ["403 is an empty workspace", new CorvaneApiError("no", 403, null), { invalid: false, error: null, loaded: true }],
    ["409 is an empty workspace", new CorvaneApiError("no", 409, null), { invalid: false, error: null, loaded: true }],
    ["400 shows the error screen", new CorvaneApiError("bad", 400, null), { invalid: false, error: "We could not load this workspace right now.", loaded: true }],
  ])("%s", async (_name, failure, expected) => {
    const run = scope({ listChannels: vi.fn(async () => Promise.reject(failure)) });
    await loadChannels(run);
    const state = workspaceStore.getState();
    expect(run.onSessionInvalid).toHaveBeenCalledTimes(expected.invalid ? 1 : 0);
    expect(state.channelError).toBe(expected.error);
    expect(state.channelsLoaded).toBe(expected.loaded);
    expect(state.channels).toEqual([]);
  });

  it("retries transient failures before showing the error", async () => {
    const listChannels = vi.fn(async () => Promise.reject(new CorvaneApiError("down", 503, null)));
    await loadChannels(scope({ listChannels }));
    expect(listChannels).toHaveBeenCalledTimes(4);
    expect(workspaceStore.getState().channelError).toBe("We could not load this workspace right now.");
  });

  it("joins a running load under the same key and drops an answer for an old key", async () => {
    let release: (channels: Channel[]) => void = () => {};
    const listChannels = vi.fn(() => new Promise<Channel[]>((resolve) => (release = resolve)));
    const keys = new LoadKeyHolder("tok:org");
    const first = loadChannels(scope({ listChannels }, keys));
    const second = loadChannels(scope({ listChannels }, keys));
    expect(second).toBe(first);
    expect(listChannels).toHaveBeenCalledTimes(1);
    keys.set("tok2:org2");
    release([channel("a", "2024-01-01")]);
    await first;
    expect(workspaceStore.getState().channelsLoaded).toBe(false);
    expect(workspaceStore.getState().channels).toEqual([]);
  });
  it("drops an answer that arrives after its page closed, even when another page opened the frame with the same key", async () => {
    let release: (channels: Channel[]) => void = () => {};
    const listChannels = vi.fn(() => new Promise<Channel[]>((resolve) => (release = resolve)));
    const keys = new LoadKeyHolder("tok:org");
    keys.open();
    const load = loadChannels(scope({ listChannels }, keys));
    keys.close();
    keys.open();
    release([channel("a", "2024-01-01")]);
    await load;
    expect(workspaceStore.getState().channels).toEqual([]);
  });
});

describe("other loaders", () => {
  it("names the workspace Corvane when details are refused, and ends the session on 401", async () => {
    workspaceStore.setState({ orgName: "Acme" });
    await loadOrgDetails(scope({ fetchOrgDetails: vi.fn(async () => Promise.reject(new WorkspaceLoadStatusError("x", 409))) }));
    expect(workspaceStore.getState().orgName).toBe("Corvane");
    const run = scope({ fetchOrgDetails: vi.fn(async () => Promise.reject(new WorkspaceLoadStatusError("x", 401))) });
    await loadOrgDetails(run);
    expect(run.onSessionInvalid).toHaveBeenCalledTimes(1);
  });

  it("takes the organization name from the user's organizations and keeps the list on failure", async () => {
    const orgs = [{ id: "org", name: "Acme", role: "owner" }];
    await loadUserOrganizations(scope({ fetchUserOrganizations: vi.fn(async () => ({ orgs, repairNeededOrganizations: [] })) }));
    expect(workspaceStore.getState()).toMatchObject({ orgName: "Acme", orgsLoaded: true, orgs });
    await loadUserOrganizations(scope({ fetchUserOrganizations: vi.fn(async () => Promise.reject(new WorkspaceLoadStatusError("x", 400))) }));
    expect(workspaceStore.getState()).toMatchObject({ orgs, orgsLoaded: true, orgsError: "Failed to load user organizations" });
    expect(console.error).toHaveBeenCalledWith("[MainApp] Failed to load user organizations:", expect.any(WorkspaceLoadStatusError));
  });

  it("leaves the organizations unknown, not empty, when the first load fails", async () => {
    await loadUserOrganizations(scope({ fetchUserOrganizations: vi.fn(async () => Promise.reject(new CorvaneApiError("down", 503, null))) }));
    expect(workspaceStore.getState()).toMatchObject({ orgs: [], orgsLoaded: false, orgsError: "Failed to load user organizations" });
  });

  it("treats a timed request failing with HTTP 401 as an invalid session", async () => {
    const run = scope({ fetchOrgMembers: vi.fn(async () => Promise.reject(new Error("HTTP 401: Unauthorized"))) });
    await loadOrgMembers(run);
    expect(run.onSessionInvalid).toHaveBeenCalledTimes(1);
    const other = scope({ fetchOrgMembers: vi.fn(async () => Promise.reject(new Error("HTTP 500: Oops"))) });
    await loadOrgMembers(other);
    expect(other.onSessionInvalid).not.toHaveBeenCalled();
  });
});
