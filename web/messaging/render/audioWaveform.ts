// The audio player's numbers: bar heights (live spectrum or the resting pattern), the
// clock text and where a click on the waveform seeks to.

export const BAR_COUNT = 48;

const RESTING_PATTERN: readonly number[] = [
  0.3, 0.5, 0.4, 0.7, 0.6, 0.8, 0.5, 0.4, 0.6, 0.7, 0.5, 0.8, 0.6, 0.4, 0.5, 0.7, 0.6, 0.4, 0.5, 0.6, 0.7, 0.5, 0.6, 0.8,
  0.6, 0.4, 0.5, 0.7, 0.5, 0.6, 0.4, 0.6, 0.7, 0.5, 0.8, 0.6, 0.4, 0.5, 0.6, 0.7, 0.5, 0.4, 0.6, 0.7, 0.5, 0.6, 0.4, 0.7,
];

/** Heights in px of the resting bars in a waveform `height` px tall. */
export function restingBarHeights(height: number): number[] {
  return RESTING_PATTERN.map((value) => 3 + value * 0.55 * height);
}

/** Heights in px from one frequency snapshot (values 0–255): bar i reads bin ⌊i / 48 × bins⌋. */
export function spectrumBarHeights(frequencies: ArrayLike<number>, height: number): number[] {
  const bins = frequencies.length;
  return Array.from({ length: BAR_COUNT }, (_, index) => {
    const value = frequencies[Math.floor((index / BAR_COUNT) * bins)] ?? 0;
    return Math.max(3, Math.pow(value / 255, 0.7) * height * 0.9);
  });
}

/** "m:ss"; "0:00" while the length is unknown. */
export function clockText(seconds: number): string {
  if (!Number.isFinite(seconds) || seconds < 0) return "0:00";
  const whole = Math.floor(seconds);
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** The play position a click `x` px into a waveform `width` px wide asks for. */
export function seekTime(x: number, width: number, duration: number): number {
  if (!(width > 0) || !Number.isFinite(duration)) return 0;
  return Math.min(Math.max(x / width, 0), 1) * duration;
}

/** Unmuting returns to the last volume, or to half when it was silent. */
export function unmutedVolume(lastVolume: number): number {
  return lastVolume > 0 ? lastVolume : 0.5;
}

/** The live spectrum needs the audio's samples, which only our own origin hands over. */
export function isSameOrigin(url: string, origin: string): boolean {
  try {
    return new URL(url, origin).origin === origin;
  } catch {
    return false;
  }
}
