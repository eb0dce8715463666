import { describe, expect, it } from "vitest";
import { cardLayout, fieldParts, type BlockRecord } from "./blocks";
import { parseInline, parseMrkdwn } from "./mrkdwn";

describe("fieldParts", () => {
  it.each([
    ["*Branch:*\nmain", { caption: "Branch", value: "main" }],
    ["_Status_:\npassing\nall green", { caption: "Status", value: "passing\nall green" }],
    ["**Repository**\nacme/web", { caption: "Repository", value: "acme/web" }],
    ["one line only", { caption: null, value: "one line only" }],
  ])("%j", (text, parts) => {
    expect(fieldParts(text)).toEqual(parts);
  });
});

describe("cardLayout", () => {
  const header: BlockRecord = { type: "header", text: { type: "plain_text", text: "GitHub" } };
  const withFields: BlockRecord = { type: "section", text: { type: "mrkdwn", text: "x" }, fields: [{ type: "mrkdwn", text: "a" }] };
  const title: BlockRecord = { type: "section", text: { type: "mrkdwn", text: "*Push*" } };
  it.each([
    ["an app card", [header, withFields, title], false, { appHeader: true, titleIndex: 2 }],
    ["a card without a plain section", [header, withFields], false, { appHeader: true, titleIndex: null }],
    ["a header alone", [header], false, { appHeader: false, titleIndex: null }],
    ["a poll", [header, title], true, { appHeader: false, titleIndex: null }],
    ["no header first", [title, header], false, { appHeader: false, titleIndex: null }],
  ])("%s", (_name, blocks, isPoll, layout) => {
    expect(cardLayout(blocks, isPoll)).toEqual(layout);
  });
});

describe("mrkdwn", () => {
  it.each([
    ["bold, italic, strike", "*b* _i_ ~s~", [{ kind: "bold", children: [{ kind: "text", text: "b" }] }, { kind: "text", text: " " }, { kind: "italic", children: [{ kind: "text", text: "i" }] }, { kind: "text", text: " " }, { kind: "strike", children: [{ kind: "text", text: "s" }] }]],
    ["double asterisks", "**b**", [{ kind: "bold", children: [{ kind: "text", text: "b" }] }]],
    ["inline code", "run `npm ci`", [{ kind: "text", text: "run " }, { kind: "code", text: "npm ci" }]],
    ["a labelled link", "<https://x.test/a|the PR>", [{ kind: "link", href: "https://x.test/a", children: [{ kind: "text", text: "the PR" }] }]],
    ["a bare link", "<http://x.test>", [{ kind: "link", href: "http://x.test/", children: [{ kind: "text", text: "http://x.test" }] }]],
    ["a script link as text", "<javascript:alert(1)|x>", [{ kind: "text", text: "<javascript:alert(1)|x>" }]],
    ["underscores inside words", "snake_case_name", [{ kind: "text", text: "snake_case_name" }]],
    ["an unclosed mark", "*open", [{ kind: "text", text: "*open" }]],
  ])("reads %s", (_name, text, nodes) => {
    expect(parseInline(text)).toEqual(nodes);
  });

  it("groups lines into lists, quotes and paragraphs", () => {
    const blocks = parseMrkdwn("- one\n* two\n• three\n> said\nplain\nmore");
    expect(blocks.map((block) => block.kind)).toEqual(["list", "quote", "paragraph"]);
    expect(blocks[0]).toMatchObject({ items: [[{ text: "one" }], [{ text: "two" }], [{ text: "three" }]] });
    expect(blocks[2]).toMatchObject({ lines: [{ kind: "text" }, { kind: "text" }] });
  });

  it("keeps single-character marks within a line", () => {
    expect(parseMrkdwn("*a\nb*")).toEqual([
      { kind: "paragraph", lines: [{ kind: "text", inline: [{ kind: "text", text: "*a" }] }, { kind: "text", inline: [{ kind: "text", text: "b*" }] }] },
    ]);
  });

  it("draws a bar line as text, filled and empty cells and trailing text", () => {
    expect(parseMrkdwn("Coverage ▓▓▓░░ 60%")).toEqual([
      { kind: "paragraph", lines: [{ kind: "bar", before: [{ kind: "text", text: "Coverage" }], filled: 3, empty: 2, after: "60%" }] },
    ]);
  });
});
