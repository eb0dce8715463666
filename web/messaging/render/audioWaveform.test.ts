import { describe, expect, it } from "vitest";
import { BAR_COUNT, clockText, isSameOrigin, restingBarHeights, seekTime, spectrumBarHeights, unmutedVolume } from "./audioWaveform";

describe("audio waveform", () => {
  it("reads bar i from bin floor(i / 48 × bins) with a 3 px floor", () => {
    const bins = Uint8Array.from({ length: 128 }, (_, index) => (index === 2 ? 255 : index === 8 ? 64 : 0));
    const heights = spectrumBarHeights(bins, 40);
    expect(heights).toHaveLength(BAR_COUNT);
    expect(heights[0]).toBe(3); // bin 0 is silent
    expect(heights[1]).toBeCloseTo(36); // bin 2 at full scale: 90% of 40 px
    expect(heights[3]).toBeCloseTo(Math.pow(64 / 255, 0.7) * 36); // bin 8
  });

  it("rests on the fixed pattern: 3 px plus 55% of the height times the value", () => {
    const heights = restingBarHeights(40);
    expect(heights).toHaveLength(BAR_COUNT);
    expect(heights[0]).toBeCloseTo(3 + 0.3 * 22);
    expect(heights[47]).toBeCloseTo(3 + 0.7 * 22);
  });

  it.each([
    [0, "0:00"],
    [5.9, "0:05"],
    [65, "1:05"],
    [Number.NaN, "0:00"],
    [Number.POSITIVE_INFINITY, "0:00"],
  ])("shows %s s as %s", (seconds, text) => {
    expect(clockText(seconds)).toBe(text);
  });

  it("seeks to the clicked fraction and unmutes to the last volume or half", () => {
    expect(seekTime(50, 200, 8)).toBe(2);
    expect(seekTime(-5, 200, 8)).toBe(0);
    expect(seekTime(500, 200, 8)).toBe(8);
    expect([unmutedVolume(0.3), unmutedVolume(0)]).toEqual([0.3, 0.5]);
  });

  it("knows our own origin from others", () => {
    expect(isSameOrigin("/cdn/v.wav", "http://127.0.0.1:1")).toBe(true);
    expect(isSameOrigin("https://cdn.other.test/v.wav", "http://127.0.0.1:1")).toBe(false);
  });
});
