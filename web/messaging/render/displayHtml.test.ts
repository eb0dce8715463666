// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { highlightCodeElement } from "./codeHighlight";
import { messageDisplayHtml } from "./displayHtml";
import { splitInlineCode } from "./inlineCode";

describe("splitInlineCode", () => {
  it.each([
    ["a span between two pairs", "a ``x`` b", [["a ", false], ["x", true], [" b", false]]],
    ["single backquotes", "a `x` b", [["a `x` b", false]]],
    ["runs of three", "```x``` ", [["```x``` ", false]]],
    ["an empty span", "````", [["````", false]]],
    ["a span over a line break", "``a\nb``", [["``a\nb``", false]]],
    ["two spans", "``a`` and ``b``", [["a", true], [" and ", false], ["b", true]]],
    ["an unclosed pair", "``a", [["``a", false]]],
  ])("%s", (_name, text, pieces) => {
    expect(splitInlineCode(text).map((piece) => [piece.text, piece.code])).toEqual(pieces);
  });
});

describe("messageDisplayHtml", () => {
  it.each([
    ["turns ``spans`` into inline code", "<p>run ``npm ci`` now</p>", "<p>run <code>npm ci</code> now</p>"],
    ["keeps escaped markup between backquotes as text", "<p>``&lt;img src=x onerror=alert(1)&gt;``</p>", "<p><code>&lt;img src=x onerror=alert(1)&gt;</code></p>"],
    ["leaves backquotes inside code alone", "<p><code>``x``</code></p>", "<p><code>``x``</code></p>"],
    ["sanitises before the backquote step", '<p onclick="x()">``a``<img src=x onerror="y()"></p>', "<p><code>a</code></p>"],
  ])("%s", (_name, text, expected) => {
    expect(messageDisplayHtml(text, null)).toBe(expected);
  });

  it("highlights code blocks by their language, else by guessing among the known ones", () => {
    const named = messageDisplayHtml('<pre><code class="language-python">def f():\n    return 1</code></pre>', highlightCodeElement);
    expect(named).toContain('<code class="language-python hljs">');
    expect(named).toContain('<span class="hljs-keyword">def</span>');
    const guessed = messageDisplayHtml("<pre><code>const answer: number = 42;\nfunction f() { return answer; }</code></pre>", highlightCodeElement);
    expect(guessed).toMatch(/<span class="hljs-keyword">(const|function)<\/span>/);
  });

  it("keeps unhighlighted code blocks out of the cache until the highlighter is here", () => {
    const text = "<pre><code>SELECT 1;</code></pre>";
    expect(messageDisplayHtml(text, null)).toBe(text);
    expect(messageDisplayHtml(text, highlightCodeElement)).toContain("hljs");
  });
});
