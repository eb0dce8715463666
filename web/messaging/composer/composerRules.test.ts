import { describe, expect, it, vi } from "vitest";
import { formatFileSize, fileIconKind } from "./fileDisplay";
import { HEIC_FAILED, isHeic, jpegName, prepareForUpload } from "./heic";
import { linkAddress } from "./linkUrl";
import { checkPoll } from "./pollForm";
import { filterCommands, filterMentions, mentionCandidates, mentionInitials, moveHighlight, type SlashCommand } from "./suggestions";

describe("mention candidates", () => {
  const members = [
    { id: "u1", first_name: "Grace", last_name: "Hopper", email: "grace@demo.test" },
    { id: "u2", first_name: " ", last_name: null, email: "channel.bot@demo.test" },
    { id: "u3", email: "@odd" },
  ];

  it("are the two broadcasts, then every member with a label from name, email or address", () => {
    expect(mentionCandidates(members).map((c) => [c.id, c.label, c.secondary])).toEqual([
      ["broadcast:channel", "channel", "Notify everyone in this channel"],
      ["broadcast:here", "here", "Notify currently active teammates"],
      ["u1", "Grace Hopper", "grace@demo.test"],
      ["u2", "channel.bot", "channel.bot@demo.test"],
      ["u3", "@odd", "@odd"],
    ]);
  });

  it.each([
    ["channel", ["broadcast:channel", "u2"]],
    ["GRACE", ["u1"]],
    ["active", ["broadcast:here"]],
    ["nobody", []],
  ])("the query %s matches label or secondary line", (query, ids) => {
    expect(filterMentions(mentionCandidates(members), query).map((c) => c.id)).toEqual(ids);
  });

  it("badges take the first letters of two words", () => {
    expect([mentionInitials("Grace Brewster Hopper"), mentionInitials("linus"), mentionInitials("")]).toEqual(["GB", "L", ""]);
  });

  it("the highlight wraps around both ends", () => {
    expect([moveHighlight(0, 3, -1), moveHighlight(2, 3, 1), moveHighlight(1, 3, 1), moveHighlight(0, 0, 1)]).toEqual([2, 0, 2, 0]);
  });
});

describe("slash commands", () => {
  it("match title or description and stop at ten", () => {
    const commands: SlashCommand[] = Array.from({ length: 12 }, (_, i) => ({ id: `c${i}`, title: `/cmd${i}`, description: "Do a thing", action: () => {} }));
    commands.push({ id: "poll", title: "/poll", description: "Create a poll", action: () => {} });
    expect(filterCommands(commands, "")).toHaveLength(10);
    expect(filterCommands(commands, "POLL").map((c) => c.id)).toEqual(["poll"]);
    expect(filterCommands(commands, "a thing")).toHaveLength(10);
  });
});

describe("pending file display", () => {
  it.each([
    [0, "0 B"],
    [1, "1 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "1.5 KB"],
    [1234567, "1.18 MB"],
    [2 * 1024 * 1024, "2 MB"],
    [5 * 1024 ** 3, "5 GB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(formatFileSize(bytes)).toBe(text);
  });

  it.each([
    ["image/png", "image"],
    ["video/mp4", "video"],
    ["audio/webm", "audio"],
    ["application/zip", "archive"],
    ["application/x-7z-compressed", "archive"],
    ["application/pdf", "document"],
    ["text/plain", "document"],
    ["application/msword", "document"],
    ["application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "document"],
    ["application/octet-stream", "file"],
    ["", "file"],
  ])("%s shows the %s icon", (type, kind) => {
    expect(fileIconKind(type)).toBe(kind);
  });
});

describe("HEIC photos", () => {
  it.each([
    [{ name: "photo.HEIC", type: "" }, true],
    [{ name: "scan.heif", type: "" }, true],
    [{ name: "x", type: "image/heic" }, true],
    [{ name: "x", type: "image/heif" }, true],
    [{ name: "heic.png", type: "image/png" }, false],
  ])("%o is HEIC: %s", (file, expected) => {
    expect(isHeic(file)).toBe(expected);
  });

  it.each([
    ["photo.HEIC", "photo.jpg"],
    ["my.trip.heif", "my.trip.jpg"],
    ["  ", "image-1700.jpg"],
    ["", "image-1700.jpg"],
  ])("%s is sent as %s", (name, expected) => {
    expect(jpegName(name, 1700)).toBe(expected);
  });

  it("converts to JPEG at 0.9 through the converter, and a failed conversion fails the file", async () => {
    const convert = vi.fn(async () => new Blob(["jpeg"], { type: "image/jpeg" }));
    const out = await prepareForUpload(new File(["heic"], "photo.HEIC", { type: "image/heic" }), { convert, now: () => 1 });
    expect([out.name, out.type, await out.text()]).toEqual(["photo.jpg", "image/jpeg", "jpeg"]);
    const plain = new File(["png"], "a.png", { type: "image/png" });
    expect(await prepareForUpload(plain, { convert })).toBe(plain);
    expect(convert).toHaveBeenCalledTimes(1);
    vi.spyOn(console, "error").mockImplementation(() => {});
    await expect(prepareForUpload(new File(["x"], "b.heic"), { convert: () => Promise.reject(new Error("bad")) })).rejects.toThrow(HEIC_FAILED);
  });
});

describe("link addresses", () => {
  it.each([
    ["example.com", "https://example.com"],
    ["  https://corvane.test/a?b=1 ", "https://corvane.test/a?b=1"],
    ["http://x.test", "http://x.test"],
    ["mailto:ada@demo.test", "mailto:ada@demo.test"],
    ["tel:+4412345", "tel:+4412345"],
    ["localhost:3000/x", "https://localhost:3000/x"],
    ["javascript:alert(1)", null],
    ["data:text/html,hi", null],
    ["   ", null],
  ])("%s links to %s", (answer, expected) => {
    expect(linkAddress(answer)).toBe(expected);
  });
});

describe("poll form", () => {
  it.each([
    [{ question: "  Lunch?  ", options: ["Yes", "  ", "No"] }, { ok: true, question: "Lunch?", options: ["Yes", "No"] }],
    [{ question: "Q", options: [" a ", "b"] }, { ok: true, question: "Q", options: [" a ", "b"] }],
    [{ question: "   ", options: ["a", "b"] }, { ok: false, error: "Please enter a question" }],
    [{ question: "Q", options: ["a", "  "] }, { ok: false, error: "Please provide at least 2 options" }],
  ])("%o gives %o", (draft, expected) => {
    expect(checkPoll(draft)).toEqual(expected);
  });
});

describe("drafts", () => {
  it("are held per conversation, an emptied editor drops one, and a session change drops all", async () => {
    const { clearAllDrafts, clearDraft, draftFor, keepDraft } = await import("./drafts");
    keepDraft("leadership", "<p>board only</p>");
    keepDraft("general", "<p>hi</p>");
    expect([draftFor("leadership"), draftFor("random")]).toEqual(["<p>board only</p>", ""]);
    keepDraft("general", "<p></p>");
    clearDraft("nothing-here");
    expect(draftFor("general")).toBe("");
    clearAllDrafts();
    expect(draftFor("leadership")).toBe("");
  });
});
