import { describe, expect, it } from "vitest";
import { heartbeatDelayMs, reconnectDelayMs } from "./backoff";

describe("reconnectDelayMs", () => {
  it.each([
    { attempt: 1, random: 0, delay: 1000 },
    { attempt: 2, random: 0, delay: 2000 },
    { attempt: 3, random: 0, delay: 4000 },
    { attempt: 4, random: 0, delay: 8000 },
    { attempt: 5, random: 0, delay: 15000 },
    { attempt: 6, random: 0, delay: 15000 },
    { attempt: 40, random: 0, delay: 15000 },
    { attempt: 1, random: 0.5, delay: 1250 },
    { attempt: 1, random: 0.9999, delay: 1499 },
    { attempt: 5, random: 0.9999, delay: 15499 },
  ])("attempt $attempt with random $random waits $delay ms", ({ attempt, random, delay }) => {
    expect(reconnectDelayMs(attempt, () => random)).toBe(delay);
  });

  it.each([1, Number.NaN, -1])("keeps jitter within 0..499 when the random source returns %s", (value) => {
    const delay = reconnectDelayMs(1, () => value);
    expect(delay).toBeGreaterThanOrEqual(1000);
    expect(delay).toBeLessThanOrEqual(1499);
  });
});

describe("heartbeatDelayMs", () => {
  it.each([
    { random: 0, delay: 25000 },
    { random: 0.5, delay: 30000 },
    { random: 0.99999, delay: 34999 },
  ])("random $random gives $delay ms", ({ random, delay }) => {
    expect(heartbeatDelayMs(() => random)).toBe(delay);
  });
});
