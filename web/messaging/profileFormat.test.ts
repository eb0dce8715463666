import { describe, expect, it } from "vitest";
import { CorvaneApiError } from "../api/request";
import { colourHash } from "../app/ui/colourHash";
import { avatarColours } from "./avatarColours";
import { localTimeIn, memberSince, profileInitials, profileLoadError, relativeTime, timeZoneLongName } from "./profileFormat";

const NOW = Date.parse("2025-06-10T12:00:00Z");
const DAY = 86_400_000;

describe("profile formatting", () => {
  it.each([
    [NOW - 10_000, "Just now"],
    [NOW - 5 * 60_000, "5m ago"],
    [NOW - 3 * 3_600_000, "3h ago"],
    [NOW - 7 * DAY, "7d ago"],
    [NOW - 7 * DAY - 3_600_000, "7d ago"],
    [NOW - 8 * DAY, "Jun 2"],
  ])("relative time of %i", (moment, label) => {
    expect(relativeTime(moment, NOW)).toBe(label);
  });

  it.each([
    [{ firstName: "ada", lastName: "lovelace", email: "a@x" }, "AL"],
    [{ firstName: null, lastName: null, email: "zed@x" }, "Z"],
    [{ firstName: null, lastName: null, email: null }, "?"],
  ])("initials of %o", (profile, initials) => {
    expect(profileInitials(profile)).toBe(initials);
  });

  it("names real time zones and falls back for invalid ones", () => {
    expect(timeZoneLongName("America/New_York", NOW)).toBe("Eastern Daylight Time");
    expect(localTimeIn("America/New_York", NOW)).toBe("8:00 AM");
    expect(timeZoneLongName("Mars/Olympus", NOW)).toBe("Mars/Olympus");
    expect(localTimeIn("Mars/Olympus", NOW)).toBe("Unknown");
  });

  it("dates membership in long US English", () => {
    expect(memberSince("2024-03-05T12:00:00Z")).toBe("March 5, 2024");
    expect(memberSince("not a date")).toBeNull();
  });

  it.each([
    [new CorvaneApiError("User not found", 404, null), "Failed to fetch user info"],
    [new TypeError("Failed to fetch"), "Failed to fetch"],
    ["weird", "Failed to load user info"],
  ])("explains a failed profile load", (error, text) => {
    expect(profileLoadError(error)).toBe(text);
  });

  it("colours avatars by a stable hash of the user id", () => {
    expect(colourHash("abc")).toBe(96354);
    expect(avatarColours("abc")).toEqual({ background: "#2b2b2b", color: "#fff" });
    expect(avatarColours("abc", "self")).toEqual({ background: "#3f3f46", color: "#fff" });
  });
});
