// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeMessageHtml } from "./sanitizeMessageHtml";

describe("sanitizeMessageHtml", () => {
  it.each([
    ["keeps the editor's formatting", "<p><strong>b</strong> <em>i</em> <s>s</s> <code>c</code></p>", "<p><strong>b</strong> <em>i</em> <s>s</s> <code>c</code></p>"],
    ["keeps lists and code blocks with their language", '<ul><li>x</li></ul><pre><code class="language-ts">a</code></pre>', '<ul><li>x</li></ul><pre><code class="language-ts">a</code></pre>'],
    [
      "keeps mentions with their data attributes",
      '<span data-type="mention" class="mention" data-id="u1" data-label="Ada" data-mention-suggestion-char="@">@Ada</span>',
      '<span data-type="mention" class="mention" data-id="u1" data-label="Ada" data-mention-suggestion-char="@">@Ada</span>',
    ],
    ["drops scripts and event attributes", '<p onclick="x()">hi<script>alert(1)</script></p>', "<p>hi</p>"],
    ["drops styles and foreign elements", '<p style="color:red">a<img src="x" onerror="y()"><iframe></iframe></p><h1>t</h1>', "<p>a</p>t"],
    ["drops script addresses from links", '<a href="javascript:alert(1)">x</a> <a href="https://ok.test">y</a>', '<a>x</a> <a href="https://ok.test">y</a>'],
    ["drops other data attributes", '<span data-secret="1">z</span>', "<span>z</span>"],
  ])("%s", (_name, html, expected) => {
    expect(sanitizeMessageHtml(html)).toBe(expected);
  });
});
