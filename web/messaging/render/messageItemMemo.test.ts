import { describe, expect, it } from "vitest";
import { plainMessage, type Message } from "../messageTypes";
import { sameItemProps, type ItemMemoProps } from "./messageItemMemo";

const onRetry = () => {};
const onOpenProfile = () => {};
const base = plainMessage({ id: "m1", text: "<p>hi</p>", userId: "u1", timestamp: 1 });
const props = (message: Message, extra: Partial<ItemMemoProps> = {}): ItemMemoProps => ({
  message,
  call: null,
  showHeader: true,
  currentUserId: "u1",
  channelId: "c1",
  onRetry,
  onOpenProfile,
  ...extra,
});

describe("sameItemProps", () => {
  it.each<[string, Partial<Message>, Partial<ItemMemoProps>]>([
    ["text", { text: "<p>bye</p>" }, {}],
    ["edited", { edited: true }, {}],
    ["deleted", { deleted: true }, {}],
    ["failed send", { _failed: true }, {}],
    ["attachment count", { attachments: [{} as Message["attachments"][number]] }, {}],
    ["blocks", { blocks: [] }, {}],
    ["bot name", { isBot: true, botName: "GitHub" }, {}],
    ["poll data", { pollData: { options: [] } }, {}],
    ["header flag", {}, { showHeader: false }],
    ["current user", {}, { currentUserId: "u2" }],
    ["call flags", {}, { call: { role: "start", media: null, ended: false, durationLabel: null } }],
  ])("draws again when the %s changes", (_name, change, extra) => {
    expect(sameItemProps(props(base), props({ ...base, ...change }, extra))).toBe(false);
  });

  it("skips drawing for changes the item reads live from the store", () => {
    const reacted = { ...base, reactions: [{ emoji: "👍", count: 1, userIds: ["u2"], hasCurrentUser: false }], threadCount: 3 };
    expect(sameItemProps(props(base), props(reacted))).toBe(true);
  });
});
