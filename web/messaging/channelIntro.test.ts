import { describe, expect, it } from "vitest";
import { channelIntro } from "./channelIntro";

describe("channelIntro", () => {
  it.each([
    [{ id: "c1", name: "general", description: "  Company-wide news  " }, "#general", "This is the very beginning of the #general channel. Company-wide news"],
    [{ id: "c2", name: "random", description: "   " }, "#random", "This is the very beginning of the #random channel."],
    [
      { id: "d1", name: "DM-u1-u2", is_dm: true, dm_other_user_name: "Grace Hopper", dm_other_user_email: "grace@demo.test" },
      "Grace Hopper",
      "This is the very beginning of your direct message history with Grace Hopper.",
    ],
    [
      { id: "d2", name: "DM-u1-u3", is_dm: true, dm_other_user_name: " ", dm_other_user_email: "linus@demo.test" },
      "linus@demo.test",
      "This is the very beginning of your direct message history with linus@demo.test.",
    ],
  ])("introduces %o", (channel, heading, text) => {
    expect(channelIntro(channel)).toEqual({ heading, text });
  });
});
