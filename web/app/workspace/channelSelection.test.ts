import { describe, expect, it } from "vitest";
import type { Channel } from "../../api/chat/channels";
import {
  chooseContent,
  decideChannelSelection,
  fallbackChannel,
  parseView,
  type ContentInput,
  type SelectionInput,
} from "./channelSelection";

const ch = (id: string, name: string, extra: Partial<Channel> = {}): Channel => ({ id, name, ...extra });
const general = ch("g", "General");
const random = ch("r", "random");
const dm = ch("d", "DM-ada", { is_dm: true });
const assistant = ch("a", "assistant");

describe("fallbackChannel", () => {
  it.each<[string, Channel[], string | null, string | null]>([
    ["general, case-insensitively", [random, general], null, "g"],
    ["the first ordinary channel without general", [dm, assistant, random], null, "r"],
    ["nothing when only DMs and the assistant exist", [dm, assistant], null, null],
    ["another channel than the excluded one", [general, random], "g", "r"],
  ])("%s", (_name, channels, exclude, expected) => {
    expect(fallbackChannel(channels, exclude)?.id ?? null).toBe(expected);
  });
});

describe("decideChannelSelection", () => {
  const base: SelectionInput = { channels: [random, general], channelsLoaded: true, selectedChannelId: null, view: null };
  it.each<[string, Partial<SelectionInput>, ReturnType<typeof decideChannelSelection>]>([
    ["selects general when nothing is selected", {}, { kind: "select-default", channelId: "g" }],
    ["selects only general, nothing else", { channels: [random] }, { kind: "keep" }],
    ["keeps Home without a channel", { view: "home" }, { kind: "keep" }],
    ["keeps Tasks without a channel", { view: "tasks" }, { kind: "keep" }],
    ["still picks general under the invitations view", { view: "invites" }, { kind: "select-default", channelId: "g" }],
    ["does nothing with an empty list", { channels: [] }, { kind: "keep" }],
    ["keeps a listed selection", { selectedChannelId: "r" }, { kind: "keep" }],
    ["replaces a stale selection with general", { selectedChannelId: "gone" }, { kind: "replace-stale", staleId: "gone", channelId: "g" }],
    ["replaces with the first ordinary channel", { channels: [dm, random], selectedChannelId: "gone" }, { kind: "replace-stale", staleId: "gone", channelId: "r" }],
    ["falls back to Home without any channel", { channels: [dm], selectedChannelId: "gone" }, { kind: "replace-stale", staleId: "gone", channelId: null }],
    ["waits for the list before judging a selection", { channels: [], channelsLoaded: false, selectedChannelId: "x" }, { kind: "keep" }],
  ])("%s", (_name, input, expected) => {
    expect(decideChannelSelection({ ...base, ...input })).toEqual(expected);
  });
});

describe("chooseContent", () => {
  const base: ContentInput = { view: null, channels: [general, assistant], channelsLoaded: true, selectedChannelId: null, channelError: null };
  it.each<[string, Partial<ContentInput>, string]>([
    ["the invitations screen over a selected channel", { view: "invites", selectedChannelId: "g" }, "view"],
    ["the selected channel", { selectedChannelId: "g" }, "channel"],
    ["the assistant view", { selectedChannelId: "a" }, "assistant"],
    ["the error screen when loading failed", { channelError: "We could not load this workspace right now.", channels: [] }, "load-error"],
    ["unavailable for a channel not in the loaded list", { selectedChannelId: "gone" }, "unavailable"],
    ["welcome while the list is still loading", { selectedChannelId: "gone", channelsLoaded: false }, "welcome"],
    ["welcome without a selection", {}, "welcome"],
  ])("%s", (_name, input, kind) => {
    expect(chooseContent({ ...base, ...input }).kind).toBe(kind);
  });
});

describe("parseView", () => {
  it.each([
    ["app", "apps"],
    ["apps", "apps"],
    ["invites", "invites"],
    ["", null],
    ["settings", null],
  ])("%s -> %s", (raw, view) => {
    expect(parseView(raw)).toBe(view);
  });
});
