import { describe, expect, it } from "vitest";
import { fuzzyMatch } from "./fuzzy";
import { rankSwitcher, recentConversations, switcherItems } from "./switcher";
import { paletteChannels, paletteMembers } from "./testFixtures";

const items = switcherItems({ channels: paletteChannels, members: paletteMembers, currentUserId: "u-ada" });
const keysFor = (query: string) => rankSwitcher(items, query).map((item) => item.key);

describe("fuzzy matching", () => {
  it.each([
    ["the whole text", "general", "General", [0, 1, 2, 3, 4, 5, 6]],
    ["the start", "gen", "general", [0, 1, 2]],
    ["a later word's start", "gen", "eng-general", [4, 5, 6]],
    ["a camel-case word", "rev", "designReview", [6, 7, 8]],
    ["inside a word", "gen", "agenda", [1, 2, 3]],
    ["scattered letters prefer word starts", "dr", "design-review", [0, 7]],
    ["spaces in the query are ignored when scattered", "gr ho", "Grace Hopper", [0, 1, 6, 7]],
  ])("matches %s", (_case, query, text, positions) => {
    expect(fuzzyMatch(query, text)?.positions).toEqual(positions);
  });

  it.each([
    ["letters out of order", "neg", "general"],
    ["a longer query than the text", "generals", "general"],
    ["an empty query", "  ", "general"],
  ])("does not match %s", (_case, query, text) => {
    expect(fuzzyMatch(query, text)).toBeNull();
  });

  it("ranks whole text > start > word start > inside > scattered, and a shorter text first within a tier", () => {
    const score = (query: string, text: string) => fuzzyMatch(query, text)?.score ?? -1;
    const ordered = [
      score("gen", "gen"),
      score("gen", "general"),
      score("gen", "general-archive"),
      score("gen", "eng-general"),
      score("gen", "agenda"),
      score("gnl", "general"),
    ];
    expect([...ordered].sort((a, b) => b - a)).toEqual(ordered);
    expect(new Set(ordered).size).toBe(ordered.length);
  });
});

describe("the quick switcher", () => {
  it.each([
    ["a channel by its start", "gen", ["channel:c-general"]],
    ["a channel by scattered letters, the best placement first", "eg", ["channel:c-engineering", "channel:c-design"]],
    ["a direct conversation by the other person's name", "grace", ["direct:c-dm-grace"]],
    ["a direct conversation by e-mail", "grace@", ["direct:c-dm-grace"]],
    ["a person without a conversation, to start one", "linus", ["person:u-linus"]],
    ["a person by e-mail", "apollo", ["person:u-margaret"]],
    ["a view", "tasks", ["view:tasks"]],
    ["a view by scattered letters", "acty", ["view:activity"]],
    ["never the assistant channel", "assistant", []],
    ["never the signed-in member", "lovelace", []],
    ["nothing for letters no name has", "zzq", []],
  ])("finds %s", (_case, query, expected) => {
    expect(keysFor(query).slice(0, expected.length)).toEqual(expected);
    if (expected.length === 0) expect(keysFor(query)).toEqual([]);
  });

  it("lists a person with a conversation once, as that conversation", () => {
    expect(items.filter((item) => item.label === "Grace Hopper").map((item) => item.key)).toEqual(["direct:c-dm-grace"]);
  });

  it("puts a conversation before a view on equal matches", () => {
    const tied = switcherItems({
      channels: [{ id: "c-files", name: "Files", is_dm: false }],
      members: [],
      currentUserId: null,
    });
    expect(rankSwitcher(tied, "files").map((item) => item.key)).toEqual(["channel:c-files", "view:files"]);
  });

  it("matches names and e-mails ignoring letter case, and marks the label's matched letters", () => {
    const [first] = rankSwitcher(items, "HOPPER");
    expect(first?.key).toBe("direct:c-dm-grace");
    expect(first?.positions).toEqual([6, 7, 8, 9, 10, 11]);
  });

  it("keeps at most the limit", () => {
    expect(rankSwitcher(items, "e", 3)).toHaveLength(3);
  });

  it("offers the latest conversations when nothing is typed", () => {
    expect(recentConversations(items, 4).map((item) => item.key)).toEqual([
      "channel:c-engineering",
      "direct:c-dm-grace",
      "channel:c-random",
      "channel:c-general",
    ]);
  });
});
