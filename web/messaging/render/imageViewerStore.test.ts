import { beforeEach, describe, expect, it } from "vitest";
import { closeImageViewer, imageViewer, openImageViewer, showImage, stepImage } from "./imageViewerStore";

const three = ["a", "b", "c"].map((name) => ({ url: `https://cdn.test/${name}.png`, name }));

describe("image viewer", () => {
  beforeEach(() => closeImageViewer());

  it("opens at the chosen image and stops at the ends", () => {
    openImageViewer(three, 1);
    expect(imageViewer.getState()).toMatchObject({ open: true, index: 1 });
    stepImage(1);
    stepImage(1);
    expect(imageViewer.getState().index).toBe(2);
    stepImage(-1);
    stepImage(-1);
    stepImage(-1);
    expect(imageViewer.getState().index).toBe(0);
    showImage(2);
    expect(imageViewer.getState().index).toBe(2);
  });

  it.each([
    [7, 2],
    [-3, 0],
    [Number.NaN, 0],
  ])("clamps a start index of %s to %s", (start, index) => {
    openImageViewer(three, start);
    expect(imageViewer.getState().index).toBe(index);
  });

  it("stays closed for an empty list", () => {
    openImageViewer([], 0);
    expect(imageViewer.getState().open).toBe(false);
  });
});
