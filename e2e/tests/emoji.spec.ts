import { expect, test } from "@playwright/test";
import { demo, openWorkspace } from "../support/demo";

// The seed's greeting ends with a waving hand. Drawn with the message's own
// font stack it must come out in colour: an empty box (no emoji font) or a
// monochrome fallback glyph has no coloured pixels.
test("emoji in a message draw in colour with the interface's fonts", async ({ page }) => {
  await openWorkspace(page, demo.linus, "Demo Co");
  const greeting = page.getByText("Hi all 👋", { exact: true });
  await expect(greeting).toBeVisible();

  const drawn = await greeting.evaluate((element) => {
    const style = getComputedStyle(element);
    const canvas = document.createElement("canvas");
    canvas.width = 96;
    canvas.height = 96;
    const context = canvas.getContext("2d");
    if (!context) return { family: style.fontFamily, coloured: -1 };
    context.font = `64px ${style.fontFamily}`;
    context.fillStyle = "#000";
    context.textBaseline = "top";
    context.fillText("👋", 8, 8);
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    let coloured = 0;
    for (let i = 0; i < data.length; i += 4) {
      const [r, g, b, a] = [data[i], data[i + 1], data[i + 2], data[i + 3]];
      if (a > 0 && Math.max(r, g, b) - Math.min(r, g, b) > 60) coloured += 1;
    }
    return { family: style.fontFamily, coloured };
  });
  expect(drawn.family).toContain("Noto Color Emoji");
  expect(drawn.coloured).toBeGreaterThan(200);
});
