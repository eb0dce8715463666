import { describe, expect, it } from "vitest";
import { shownCommenters } from "./PostCard";
import { formatPostDate, formatPostDateTime, initialsOf, postPreview } from "./postFormat";
import { formatSavedTime } from "./savedTime";

const localMs = new Date(2026, 0, 5, 15, 7).getTime();

describe("pin and bookmark times", () => {
  it.each<[string, unknown, string]>([
    ["absent", undefined, "N/A"],
    ["null", null, "N/A"],
    ["seconds", localMs / 1000, "Jan 5, 3:07 PM"],
    ["milliseconds", localMs, "Jan 5, 3:07 PM"],
    ["seconds as text", String(localMs / 1000), "Jan 5, 3:07 PM"],
    ["milliseconds as text", String(localMs), "Jan 5, 3:07 PM"],
    ["an ISO date is a date, not the year 2026 in seconds", new Date(localMs).toISOString(), "Jan 5, 3:07 PM"],
    ["not a time", "soon", "Invalid date"],
    ["out of range", 1e300, "Invalid date"],
  ])("%s", (_name, value, expected) => {
    expect(formatSavedTime(value)).toBe(expected);
  });
});

describe("initials", () => {
  it.each<[string | null | undefined, string | null | undefined, string]>([
    ["ada", "lovelace", "AL"],
    ["Ada", undefined, "A"],
    [null, "Hopper", "H"],
    [undefined, undefined, "U"],
    ["", "  ", "U"],
  ])("%s %s", (first, last, expected) => {
    expect(initialsOf(first, last)).toBe(expected);
  });
});

describe("post preview", () => {
  const text150 = "x".repeat(150);
  it.each([
    ["exactly 150 characters stay", `<p>${text150}</p>`, text150],
    ["151 are cut with ...", `<p>${text150}y</p>`, `${text150}...`],
    ["tags go, entities are decoded after", "<h1>R&amp;D</h1><p>&lt;b&gt; is &quot;bold&quot;&#33;</p>", 'R&D<b> is "bold"!'],
    ["a tag-like text stays decoded, not parsed", "<p>&lt;script&gt;</p>", "<script>"],
  ])("%s", (_name, html, expected) => {
    expect(postPreview(html)).toBe(expected);
  });
});

describe("post cards", () => {
  const commenter = (id: string) => ({ id, first_name: id, last_name: null });
  it("shows commenters only with comments, at most three", () => {
    const four = ["a", "b", "c", "d"].map(commenter);
    expect(shownCommenters({ comment_count: 0, recent_commenters: four })).toEqual([]);
    expect(shownCommenters({ comment_count: 9, recent_commenters: four }).map((c) => c.id)).toEqual(["a", "b", "c"]);
  });

  it("formats creation dates in US English", () => {
    const iso = new Date(localMs).toISOString();
    expect(formatPostDate(iso)).toBe("Jan 5, 2026");
    expect(formatPostDateTime(iso)).toBe("Jan 5, 2026, 3:07 PM");
  });
});
