// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizePostHtml } from "./sanitizePostHtml";

describe("post bodies before display", () => {
  it.each([
    ["keeps the editor's elements", "<h2>T</h2><ul><li><p><strong>a</strong></p></li></ul><hr><blockquote><p>q</p></blockquote>", "<h2>T</h2><ul><li><p><strong>a</strong></p></li></ul><hr><blockquote><p>q</p></blockquote>"],
    ["drops scripts and handlers", '<p onclick="x()">a</p><script>alert(1)</script><img src=x onerror=alert(1)>', "<p>a</p>"],
    ["drops headings below level 3 to their text", "<h4>deep</h4>", "deep"],
    ["keeps a code block's language only", '<pre><code class="language-bash">ls</code></pre><p class="evil">x</p>', '<pre><code class="language-bash">ls</code></pre><p>x</p>'],
    ["drops javascript links", '<a href="javascript:alert(1)">x</a>', "<a>x</a>"],
    ["keeps mail links, opened apart", '<a href="mailto:a@b.c">m</a>', '<a href="mailto:a@b.c" target="_blank" rel="noopener noreferrer nofollow">m</a>'],
  ])("%s", (_name, html, expected) => {
    expect(sanitizePostHtml(html)).toBe(expected);
  });
});
