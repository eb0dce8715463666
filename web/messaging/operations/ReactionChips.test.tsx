// @vitest-environment jsdom
import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, expect, it } from "vitest";
import { ReactionChips } from "./ReactionChips";
import { ReactionMarks } from "./reactionMarks";

afterEach(cleanup);

it("only the marked chip of its own message animates, until the mark is cleared", () => {
  const marks = new ReactionMarks();
  const reactions = [
    { emoji: "👍", count: 1, userIds: ["a"], hasCurrentUser: false },
    { emoji: "✅", count: 2, userIds: ["a", "b"], hasCurrentUser: true },
  ];
  render(<ReactionChips targetId="m1" reactions={reactions} marks={marks} onToggle={() => {}} onPick={() => {}} />);
  const chip = (title: string) => screen.getByTitle(title);
  let ticket = 0;
  act(() => {
    marks.mark("m2", "👍");
    ticket = marks.mark("m1", "✅");
  });
  expect(chip("2 people reacted")).toHaveProperty("className", expect.stringContaining("animate-reaction-pop"));
  expect(chip("1 person reacted").className).not.toContain("animate-reaction-pop");
  act(() => marks.clear("m1", "✅", ticket));
  expect(chip("2 people reacted").className).not.toContain("animate-reaction-pop");
});
