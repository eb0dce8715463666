import { describe, expect, it } from "vitest";
import { gapFillDue, type GapView } from "./gapReach";

// A 500 px view over rows placed in scroll coordinates; the gap row is 56 px tall.
const view = (side: GapView["side"], viewTop: number, gapStart: number): GapView => ({
  side,
  gapStart,
  gapEnd: gapStart + 56,
  viewTop,
  viewBottom: viewTop + 500,
});

describe("when the next page of a gap is due", () => {
  it.each([
    // Older side: the gap row ends the list below the reader.
    ["older", "gap row in view", view("older", 1000, 1300), true],
    ["older", "gap row just below the view", view("older", 1000, 1850), true],
    ["older", "gap row a page below the view", view("older", 1000, 6000), false],
    ["older", "gap row just out of reach", view("older", 1000, 1901), false],
    // Newer side: the gap row starts the list above the reader.
    ["newer", "gap row in view", view("newer", 1000, 1100), true],
    ["newer", "gap row just above the view", view("newer", 1000, 600), true],
    ["newer", "gap row a page above the view", view("newer", 6000, 0), false],
    ["newer", "gap row just out of reach", view("newer", 1000, 543), false],
  ] as const)("%s side, %s: %s", (_side, _case, gapView, due) => {
    expect(gapFillDue(gapView)).toBe(due);
  });
});
