import { describe, expect, it, vi } from "vitest";
import { hasVoted, pollOptions, pressVote, voteCountText, type VoteState } from "./pollVote";

const pollData = { question: "Lunch?", options: [{ id: "tue", votes: ["me"], voters: [{ userId: "me", firstName: "Ada", lastName: "L" }] }, { id: "wed", votes: [] }] };

describe("poll votes", () => {
  it.each([
    ["poll_vote_tue", "me", true],
    ["poll_vote_wed", "me", false],
    ["poll_vote_tue", null, false],
    ["other_tue", "me", false],
  ])("%s by %s is voted: %s", (actionId, userId, voted) => {
    expect(hasVoted(pollData, actionId, userId)).toBe(voted);
  });

  function harness(votePoll = vi.fn(async () => ({ blocks: [{ type: "section" }], pollData: { options: [{ id: "tue" }] } }))) {
    const states: VoteState[] = [];
    let state: VoteState = "idle";
    const timers: (() => void)[] = [];
    const deps = {
      api: { votePoll },
      getToken: (): string | null => "t",
      updateMessage: vi.fn(),
      setTimer: (run: () => void) => timers.push(run),
      log: { error: vi.fn() },
    };
    const setState = (next: VoteState) => {
      state = next;
      states.push(next);
    };
    const press = () => pressVote(deps, state, setState, { messageId: "m", actionId: "poll_vote_tue", value: "tue" });
    return { deps, states, timers, press, votePoll, current: () => state };
  }

  it("walks idle → loading → success → idle and ignores presses until idle again", async () => {
    const h = harness();
    const first = h.press();
    await h.press(); // loading: ignored
    await first;
    await h.press(); // success: ignored
    expect(h.votePoll).toHaveBeenCalledTimes(1);
    expect(h.deps.updateMessage).toHaveBeenCalledWith("m", { blocks: [{ type: "section" }], pollData: { options: [{ id: "tue" }] } });
    h.timers.forEach((run) => run());
    expect(h.states).toEqual(["loading", "success", "idle"]);
    await h.press();
    expect(h.votePoll).toHaveBeenCalledTimes(2);
  });

  it("returns to idle without success on failure, and without a token sends nothing", async () => {
    const h = harness(vi.fn().mockRejectedValue(new Error("x")));
    await h.press();
    expect(h.states).toEqual(["loading", "idle"]);
    expect(h.deps.log.error).toHaveBeenCalledWith("Failed to handle block action:", expect.any(Error));
    const noToken = harness();
    noToken.deps.getToken = () => null;
    await noToken.press();
    expect(noToken.votePoll).not.toHaveBeenCalled();
    expect(noToken.deps.log.error).toHaveBeenCalledWith(
      "Failed to handle block action:",
      expect.objectContaining({ message: "Your session expired. Please sign in again." }),
    );
  });

  it("reads option rows from the section blocks", () => {
    const blocks = [
      { type: "section", block_id: "poll_question", text: { type: "mrkdwn", text: "*Lunch?*" } },
      {
        type: "section",
        block_id: "poll_option_tue",
        text: { type: "mrkdwn", text: "Tuesday\n▓▓▓░░ 60% (3 votes)" },
        accessory: { type: "button", action_id: "poll_vote_tue", value: "tue" },
      },
    ];
    expect(pollOptions(blocks, pollData)).toEqual([
      { optionId: "tue", label: "Tuesday", cells: "▓▓▓░░", percent: 60, votes: 3, button: { actionId: "poll_vote_tue", value: "tue" }, voters: [{ userId: "me", name: "Ada L" }] },
    ]);
    expect(voteCountText(60, 3)).toBe("60% (3 votes)");
    expect(voteCountText(100, 1)).toBe("100% (1 vote)");
  });
});
