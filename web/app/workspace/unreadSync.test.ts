// @vitest-environment jsdom
import { beforeEach, describe, expect, it, vi } from "vitest";
import type { Channel } from "../../api/chat/channels";
import { applyReadMarks } from "../../messaging/readMarks";
import { UnreadSync } from "./unreadSync";
import { workspaceActions, workspaceStore } from "./workspaceStore";

const NOW = 1_767_000_000_000;

function setup(channels: Channel[]) {
  workspaceActions.reset();
  workspaceActions.channelsLoaded(channels);
  const realtime = { markChannelAsRead: vi.fn() };
  const log = { info: vi.fn() };
  const sync = new UnreadSync({ realtime, now: () => NOW, log });
  const record = (id: string) => workspaceStore.getState().channels.find((channel) => channel.id === id);
  return { sync, realtime, log, record };
}

describe("unread sync", () => {
  beforeEach(() => workspaceActions.reset());

  it("reads the open channel, and a count computed before the receipt does not bring the badge back", () => {
    const { sync, realtime, log, record } = setup([{ id: "c1", name: "random", unread_count: 3, last_message_seq: 40 }]);
    sync.setOpenChannel("c1");
    sync.checkOpenChannel(record("c1") ?? null, 42);
    expect(log.info).toHaveBeenCalledWith("[MainApp] Channel random has 3 unread, marking as read");
    expect(realtime.markChannelAsRead).toHaveBeenCalledWith("c1", { timestamp: NOW, lastReadSeq: 42 });
    expect(record("c1")).toMatchObject({ unread_count: 0, last_read_seq: 42 });

    sync.unreadUpdate("c1", 3, 40);
    expect(record("c1")?.unread_count).toBe(0);
    sync.unreadUpdate("c1", 1, 43);
    expect(record("c1")?.unread_count).toBe(1);
  });

  it("does not read a channel that is not on screen", () => {
    const { sync, realtime, record } = setup([{ id: "c1", name: "random", unread_count: 3, last_message_seq: 40 }]);
    sync.setOpenChannel("c2");
    sync.checkOpenChannel(record("c1") ?? null, 40);
    expect(realtime.markChannelAsRead).not.toHaveBeenCalled();
    expect(record("c1")?.unread_count).toBe(3);
  });

  it("follows messages that a catch-up loads after the channel was read, so a list load shows no badge for them", () => {
    const { sync, realtime, record } = setup([{ id: "c1", name: "random", unread_count: 0, last_message_seq: 10 }]);
    sync.setOpenChannel("c1");
    sync.checkOpenChannel(record("c1") ?? null, 10);
    realtime.markChannelAsRead.mockClear();

    // Three newer messages arrive through the catch-up: no count was shown for them.
    sync.checkOpenChannel(record("c1") ?? null, 13);
    expect(realtime.markChannelAsRead).toHaveBeenCalledWith("c1", { timestamp: NOW, lastReadSeq: 13 });
    sync.checkOpenChannel(record("c1") ?? null, 13);
    expect(realtime.markChannelAsRead).toHaveBeenCalledTimes(1);

    const [listed] = applyReadMarks([{ id: "c1", name: "random", unread_count: 3, last_message_seq: 13 }], workspaceStore.getState().readMarks);
    expect(listed).toMatchObject({ unread_count: 0, last_read_seq: 13 });
  });

  it("marks a message in the open channel read and leaves another channel's count to the service", () => {
    const { sync, realtime, record } = setup([
      { id: "c1", name: "general", unread_count: 0 },
      { id: "c2", name: "random", unread_count: 2 },
    ]);
    sync.setOpenChannel("c1");
    sync.newMessage("c1", { id: 7, text: "Hi", user_id: "u2" });
    sync.newMessage("c2", { id: 9, text: "Elsewhere", user_id: "u2" });
    expect(realtime.markChannelAsRead.mock.calls).toEqual([["c1", { timestamp: NOW, lastReadSeq: 7 }]]);
    expect(workspaceStore.getState().readMarks).toEqual({ c1: 7 });
    expect(record("c1")).toMatchObject({ unread_count: 0, last_message_seq: 7 });
    expect(record("c2")).toMatchObject({ unread_count: 2, last_message_seq: 9, last_message_text: "Elsewhere" });
  });
});
