import { describe, expect, it } from "vitest";
import type { AppConnection, AppResource, AppsClient, ProviderRequests } from "../api/appsClient";
import { AppsViewController, currentConnection } from "./appsViewStore";
import { listingWithRecent, recentStillPending, type RecentConnection } from "./connectionChoice";

function connection(id: string): AppConnection {
  return { id, provider: "github", externalAccountLogin: id, canManage: true, subscriptions: [] };
}

const seeded = connection("seeded");
const made = connection("made");

describe("listingWithRecent", () => {
  const recent: RecentConnection[] = [{ connection: made, listingsBefore: 1 }];
  it.each([
    { name: "a listing asked for before the finish keeps the new connection in front", listed: [seeded], number: 1, ids: ["made", "seeded"] },
    { name: "a listing that already holds it is taken as it is", listed: [seeded, made], number: 1, ids: ["seeded", "made"] },
    { name: "a listing asked for after the finish is the whole truth", listed: [seeded], number: 2, ids: ["seeded"] },
  ])("$name", ({ listed, number, ids }) => {
    expect(listingWithRecent(listed, recent, number).map((c) => c.id)).toEqual(ids);
  });

  it("forgets a finished connection once a later listing has answered", () => {
    expect(recentStillPending(recent, 1)).toEqual(recent);
    expect(recentStillPending(recent, 2)).toEqual([]);
  });
});

interface Deferred<T> {
  promise: Promise<T>;
  resolve(value: T): void;
}

function deferred<T>(): Deferred<T> {
  let resolve: (value: T) => void = () => undefined;
  const promise = new Promise<T>((done) => {
    resolve = done;
  });
  return { promise, resolve };
}

describe("returning from the consent page", () => {
  it("selects the connection just made even when the first listing answers later without it", async () => {
    const listing = deferred<AppConnection[]>();
    const finished = deferred<AppConnection>();
    const resourcesAskedFor: string[] = [];
    const github: Partial<ProviderRequests> = {
      completeInstall: () => finished.promise,
      listResources: (_token: string, installationId: string): Promise<AppResource[]> => {
        resourcesAskedFor.push(installationId);
        return Promise.resolve([]);
      },
    };
    const client = {
      listCatalog: () => Promise.resolve([]),
      listInstallations: () => listing.promise,
      forProvider: () => github as ProviderRequests,
    } as unknown as AppsClient;
    const storage = new Map<string, string>([["corvane.github.installState", "s1"]]);
    const controller = new AppsViewController({
      client,
      token: "t",
      channels: () => [],
      onSessionInvalid: () => undefined,
      storage: { getItem: (key) => storage.get(key) ?? null, setItem: (key, value) => void storage.set(key, value), removeItem: (key) => void storage.delete(key) },
      location: () => ({ href: "http://h/w?view=apps&installation_id=42&setup_action=install&state=s1", search: "?view=apps&installation_id=42&setup_action=install&state=s1", hash: "" }),
      replaceAddress: () => undefined,
      leaveFor: () => undefined,
    });

    const loading = controller.load();
    controller.checkReturns();
    finished.resolve(made);
    await finished.promise;
    await Promise.resolve();
    // The listing was read before the finish: it holds only the demo's connection.
    listing.resolve([seeded]);
    await loading;

    const state = controller.store.getState();
    expect(state.connections.map((c) => c.id)).toEqual(["made", "seeded"]);
    expect(currentConnection(state, "github")?.id).toBe("made");
    expect(resourcesAskedFor).toEqual(["made"]);
  });
});
