import { describe, expect, it, vi } from "vitest";
import type { Channel } from "../../api/chat/channels";
import { CorvaneApiError } from "../../api/request";
import { createChannelHandlers, type ChannelHandlerDeps } from "./channelHandlers";

function setup(overrides: Partial<ChannelHandlerDeps> = {}, answer: () => Promise<Channel> = async () => ({ id: "dm-new", name: "DM-x", is_dm: true })) {
  let channels: Channel[] = [{ id: "general", name: "general", org_id: "org-1" }];
  let selected: string | null = "general";
  const calls: string[] = [];
  const log = { error: vi.fn() };
  const createDirectMessage = vi.fn(answer);
  const deps: ChannelHandlerDeps = {
    api: { createDirectMessage },
    session: () => ({ token: "t", orgId: "org-1", accessible: true }),
    channels: () => channels,
    selectedChannelId: () => selected,
    addChannel: (channel) => {
      channels = [...channels, channel];
    },
    patchChannel: (id, change) => {
      channels = channels.map((c) => (c.id === id ? { ...c, ...change } : c));
    },
    removeChannel: (id) => {
      channels = channels.filter((c) => c.id !== id);
    },
    selectChannel: (id) => {
      calls.push(`select ${id}`);
      selected = id;
    },
    closeThread: () => calls.push("close thread"),
    onSessionInvalid: () => calls.push("session invalid"),
    log,
    ...overrides,
  };
  return { handlers: createChannelHandlers(deps), calls, log, createDirectMessage, list: () => channels };
}

describe("starting a direct message", () => {
  it("appends a new one with the frame's defaults, closes the thread and selects it", async () => {
    const { handlers, calls, createDirectMessage, list } = setup();
    await handlers.handleCreateDM("u-linus");
    expect(createDirectMessage).toHaveBeenCalledWith({ token: "t", orgId: "org-1", otherUserId: "u-linus" });
    expect(list().at(-1)).toMatchObject({ id: "dm-new", org_id: "org-1", is_public: false, unread_count: 0, last_read_at: null, description: null });
    expect(calls).toEqual(["close thread", "select dm-new"]);
  });

  it("selects one the list already holds without adding it twice", async () => {
    const { handlers, calls, list } = setup({}, async () => ({ id: "general", name: "general" }));
    await handlers.handleCreateDM("u-linus");
    expect(list()).toHaveLength(1);
    expect(calls).toEqual(["close thread", "select general"]);
  });

  it.each([
    ["no token", { token: null, orgId: "org-1", accessible: true }],
    ["no organization", { token: "t", orgId: null, accessible: true }],
    ["no access", { token: "t", orgId: "org-1", accessible: false }],
  ])("does nothing with %s", async (_name, session) => {
    const { handlers, calls, createDirectMessage } = setup({ session: () => session });
    await handlers.handleCreateDM("u-linus");
    expect(createDirectMessage).not.toHaveBeenCalled();
    expect(calls).toEqual([]);
  });

  it.each([
    ["a refused token ends the session", 401, ["session invalid"]],
    ["other failures are only logged", 500, []],
  ])("%s", async (_name, status, expected) => {
    const error = new CorvaneApiError("nope", status, null);
    const { handlers, calls, log, list } = setup({}, async () => Promise.reject(error));
    await handlers.handleCreateDM("u-linus");
    expect(log.error).toHaveBeenCalledWith("Failed to create DM:", error);
    expect(calls).toEqual(expected);
    expect(list()).toHaveLength(1);
  });
});

describe("channel changes made here", () => {
  it("a created channel joins the list with its organization and is selected", () => {
    const { handlers, calls, list } = setup();
    handlers.handleChannelCreated({ id: "c-new", name: "plans", org_id: null });
    expect(list().at(-1)).toMatchObject({ id: "c-new", org_id: "org-1" });
    expect(calls).toEqual(["select c-new"]);
  });

  it("an update changes the selected channel only", () => {
    const { handlers, list } = setup();
    handlers.handleChannelUpdated({ description: null, name: "news" });
    expect(list()[0]).toMatchObject({ id: "general", name: "news", description: null });
  });

  it("a deleted channel leaves the list and its thread closes", () => {
    const { handlers, calls, list } = setup();
    handlers.handleChannelDeleted({ id: "general" });
    expect(list()).toEqual([]);
    expect(calls).toEqual(["close thread"]);
  });
});
