import { describe, expect, it } from "vitest";
import { HIGHLIGHT_LIMIT, lowlight } from "./lowlightSetup";

const line = "const total = items.reduce((sum, item) => sum + item.price, 0);\n";

function tokens(root: ReturnType<typeof lowlight.highlightAuto>): number {
  return root.children.filter((child) => child.type === "element").length;
}

describe("the editor's highlighter", () => {
  it("highlights a code block of ordinary length, guessed or named", () => {
    expect(tokens(lowlight.highlightAuto(line.repeat(3)))).toBeGreaterThan(0);
    expect(tokens(lowlight.highlight("typescript", line.repeat(3)))).toBeGreaterThan(0);
  });

  it("leaves a block over the limit as one plain text, whole", () => {
    const long = line.repeat(Math.ceil(HIGHLIGHT_LIMIT / line.length) + 1);
    for (const root of [lowlight.highlightAuto(long), lowlight.highlight("typescript", long)]) {
      expect(root.children).toEqual([{ type: "text", value: long }]);
    }
  });

  it("keeps the registered languages", () => {
    expect(lowlight.listLanguages()).toEqual(expect.arrayContaining(["typescript", "python", "css"]));
    expect(lowlight.registered("typescript")).toBe(true);
  });
});
