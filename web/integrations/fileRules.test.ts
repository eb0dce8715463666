import { afterEach, describe, expect, it, vi } from "vitest";
import { appendPage, channelFilterInList, filesUrl, formatFileSize } from "./fileRules";
import { createDebouncer } from "./searchDebounce";

describe("formatFileSize", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1536, "1.5 KB"],
    [1048576, "1 MB"],
    [1234567, "1.18 MB"],
    [5 * 1024 ** 3, "5 GB"],
  ])("%d bytes", (bytes, text) => expect(formatFileSize(bytes)).toBe(text));
});

describe("filesUrl", () => {
  it("sends channel and trimmed search only when set", () => {
    const all = new URL(filesUrl(2, { channelId: null, fileType: "all", searchQuery: "   " }));
    expect([...all.searchParams.keys()]).toEqual(["page", "limit", "fileType"]);
    expect(all.searchParams.get("page")).toBe("2");
    const some = new URL(filesUrl(1, { channelId: "c1", fileType: "images", searchQuery: "  road map " }));
    expect(some.searchParams.get("channelId")).toBe("c1");
    expect(some.searchParams.get("searchQuery")).toBe("road map");
    expect(some.searchParams.get("limit")).toBe("20");
  });
});

describe("list rules", () => {
  it("appends a next page without files already listed", () => {
    expect(appendPage([{ id: "a" }, { id: "b" }], [{ id: "b" }, { id: "c" }]).map((f) => f.id)).toEqual(["a", "b", "c"]);
  });

  it("drops a channel filter that the current workspace does not list", () => {
    expect(channelFilterInList("x", [{ id: "a" }])).toBeNull();
    expect(channelFilterInList("a", [{ id: "a" }])).toBe("a");
  });
});

describe("search debounce", () => {
  afterEach(() => vi.useRealTimers());

  it("applies only the final text, once, 300 ms after the last key", () => {
    vi.useFakeTimers();
    const applied: string[] = [];
    const debouncer = createDebouncer(300, (text) => applied.push(text));
    for (const text of ["r", "ro", "roa", "road"]) {
      debouncer.schedule(text);
      vi.advanceTimersByTime(200);
    }
    expect(applied).toEqual([]);
    vi.advanceTimersByTime(99);
    expect(applied).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(applied).toEqual(["road"]);
    debouncer.schedule("x");
    debouncer.flush("");
    vi.advanceTimersByTime(1000);
    expect(applied).toEqual(["road", ""]);
  });
});
