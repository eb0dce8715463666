import { describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../api/request";
import { runSessionHooks } from "../api/session/sessionHooks";
import { installMessaging } from "./messagingWiring";
import { bootstrapAnswer, createTestStore, deferred } from "./testApi";
import { wire } from "./testMessages";

function setup() {
  const harness = createTestStore();
  const realtime = { setMessageStoreHandler: vi.fn(), markChannelAsRead: vi.fn() };
  const onReadUpTo = vi.fn();
  const integrations = installMessaging({
    store: harness.store,
    realtime,
    presenceApi: { queryPresence: vi.fn(async () => []) },
    getToken: () => "tok",
    getUserId: () => "me",
    now: () => 42,
    onReadUpTo,
  });
  return { ...harness, realtime, onReadUpTo, integrations };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("messaging wiring", () => {
  it("registers the store with the realtime client and resets it on session changes", async () => {
    const { store, realtime, integrations, api } = setup();
    expect(realtime.setMessageStoreHandler).toHaveBeenCalledOnce();
    api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(1)]));
    integrations.bootstrapChannel("c1");
    await settle();
    expect(store.snapshot.messageOrder).toEqual(["1"]);
    runSessionHooks("resetMessageStore");
    expect(store.snapshot.channelCache.size).toBe(0);
  });

  it.each([
    [404, "gone"],
    [410, "gone"],
    [403, "shown"],
  ])("reports a channel answering %s as %s", async (status, outcome) => {
    const { api, integrations } = setup();
    vi.spyOn(console, "error").mockImplementation(() => {});
    api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("Channel not found", status, null));
    await expect(integrations.bootstrapChannel("c1")).resolves.toBe(outcome);
  });

  it.each([
    ["new messages arrived", [wire(6), wire(7)], 7],
    ["nothing new", [], null],
  ])("catches up the open channel after a reconnect: %s", async (_name, page, readUpTo) => {
    const { api, realtime, onReadUpTo, integrations } = setup();
    api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer([wire(5)]));
    integrations.bootstrapChannel("c1");
    await settle();
    api.fetchChannelMessagesAfterSeq.mockClear();
    api.fetchChannelMessagesAfterSeq.mockResolvedValueOnce({ messages: page });
    integrations.catchUpOpenChannel();
    await settle();
    expect(api.fetchChannelMessagesAfterSeq).toHaveBeenCalledWith(expect.objectContaining({ channelId: "c1", afterSeq: 5 }));
    if (readUpTo === null) {
      expect(realtime.markChannelAsRead).not.toHaveBeenCalled();
    } else {
      expect(onReadUpTo).toHaveBeenCalledWith("c1", readUpTo);
      expect(realtime.markChannelAsRead).toHaveBeenCalledWith("c1", { timestamp: 42, lastReadSeq: readUpTo });
    }
  });

  it("loads a channel whose first load failed again after a reconnect; of two overlapping loads the newer answer stays", async () => {
    const { api, store, integrations } = setup();
    api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("Service unavailable", 503, null));
    await integrations.bootstrapChannel("c1");
    expect(store.snapshot.error).toBe("Service unavailable");

    const fromReconnect = deferred<ReturnType<typeof bootstrapAnswer>>();
    const fromClick = deferred<ReturnType<typeof bootstrapAnswer>>();
    api.fetchChannelBootstrap.mockReturnValueOnce(fromReconnect.promise).mockReturnValueOnce(fromClick.promise);
    integrations.catchUpOpenChannel();
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(2);
    // Still loading: a second re-authentication starts nothing more.
    integrations.catchUpOpenChannel();
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(2);
    void integrations.bootstrapChannel("c1");
    fromClick.resolve(bootstrapAnswer([wire(3), wire(4)]));
    await settle();
    fromReconnect.resolve(bootstrapAnswer([wire(3)]));
    await settle();
    expect(store.snapshot).toMatchObject({ error: null, loading: false, messageOrder: ["3", "4"] });

    // Loaded now: the next re-authentication catches up from the highest message instead.
    api.fetchChannelMessagesAfterSeq.mockClear();
    integrations.catchUpOpenChannel();
    await settle();
    expect(api.fetchChannelBootstrap).toHaveBeenCalledTimes(3);
    expect(api.fetchChannelMessagesAfterSeq).toHaveBeenCalledWith(expect.objectContaining({ channelId: "c1", afterSeq: 4 }));
  });
});
