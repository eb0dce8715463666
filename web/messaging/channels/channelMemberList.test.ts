import { describe, expect, it } from "vitest";
import type { ChannelMemberRecord } from "../../api/chat/channels";
import { CorvaneApiError } from "../../api/request";
import { createChannelMemberList } from "./channelMemberList";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const member = (id: string): ChannelMemberRecord => ({ id, first_name: id, last_name: null, email: `${id}@x.test` });

describe("a channel's member list", () => {
  it("starts every member unknown, then applies the presence query and later batches", async () => {
    const queried: string[][] = [];
    const list = createChannelMemberList({
      api: { listChannelMembers: async () => [member("a"), member("b")] },
      queryPresence: async (_token, ids) => {
        queried.push(ids);
        return [{ userId: "a", presence: "online" }];
      },
    });
    await list.load("t", "c1");
    expect(queried).toEqual([["a", "b"]]);
    expect(list.store.getState().members.map((m) => [m.id, m.presence])).toEqual([["a", "online"], ["b", "unknown"]]);
    list.applyPresence([{ userId: "b", presence: "busy" }, { userId: "a", presence: "away" }, { userId: "zed", presence: "online" }]);
    expect(list.store.getState().members.map((m) => [m.id, m.presence])).toEqual([["a", "away"], ["b", "unknown"]]);
  });

  it("drops an answer for a channel it has moved away from", async () => {
    const first = deferred<ChannelMemberRecord[]>();
    const second = deferred<ChannelMemberRecord[]>();
    const answers = { c1: first.promise, c2: second.promise } as Record<string, Promise<ChannelMemberRecord[]>>;
    const list = createChannelMemberList({ api: { listChannelMembers: ({ channelId }) => answers[channelId] as Promise<ChannelMemberRecord[]> } });
    const loadingFirst = list.load("t", "c1");
    const loadingSecond = list.load("t", "c2");
    second.resolve([member("two")]);
    await loadingSecond;
    first.resolve([member("one")]);
    await loadingFirst;
    expect(list.store.getState()).toMatchObject({ channelId: "c2", loading: false, error: null });
    expect(list.store.getState().members.map((m) => m.id)).toEqual(["two"]);
  });

  it("queries no presence for an empty list", async () => {
    let asked = false;
    const list = createChannelMemberList({
      api: { listChannelMembers: async () => [] },
      queryPresence: async () => {
        asked = true;
        return [];
      },
    });
    await list.load("t", "c1");
    expect(asked).toBe(false);
    expect(list.store.getState()).toMatchObject({ members: [], loading: false });
  });

  it.each([
    ["the service's text", new CorvaneApiError("You do not have access to this channel", 403, null), "You do not have access to this channel"],
    ["the fallback without one", new Error(""), "Failed to load members"],
  ])("shows %s on failure", async (_name, error, expected) => {
    const list = createChannelMemberList({ api: { listChannelMembers: () => Promise.reject(error) } });
    await list.load("t", "c1");
    expect(list.store.getState()).toMatchObject({ loading: false, error: expected, members: [] });
  });
});
