// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeMessageHtml } from "./sanitizeMessageHtml";

const ALLOWED = new Set(["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"]);

function parsed(html: string): string {
  const template = document.createElement("template");
  template.innerHTML = html;
  return template.innerHTML;
}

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
    ["keeps escaped markup as text", "<p>a &lt;script&gt; &amp; b > c<br>d<br/>e</p>", "<p>a &lt;script&gt; &amp; b &gt; c<br>d<br>e</p>"],
    ["keeps bare lists and code blocks", "<ol><li><s>x</s></li></ol><pre><code>a &lt; b</code></pre>", "<ol><li><s>x</s></li></ol><pre><code>a &lt; b</code></pre>"],
  ])("%s", (_name, html, expected) => {
    // Compared as parsed markup: plain messages come back as written, not re-serialised.
    expect(parsed(sanitizeMessageHtml(html))).toBe(parsed(expected));
  });

  it.each([
    ["a script after bare tags", "<p><em>x</em></p><script>alert(1)</script>"],
    ["an allowed tag with an event attribute", "<p>ok</p><br onclick=\"x()\"><B onclick=\"y()\">b</B>"],
    ["an image beside bare tags", "<p><strong>x</strong><img src=x onerror=y()></p>"],
    ["an allowed name as a prefix", "<b>x</b><bx onclick=\"z()\">y</bx><pre><script>alert(2)</script></pre>"],
    ["a comment hiding markup", "<p>a<!-- x --><iframe src=\"javascript:alert(3)\"></iframe></p>"],
  ])("never lets through %s", (_name, html) => {
    const template = document.createElement("template");
    template.innerHTML = sanitizeMessageHtml(html);
    const unsafe = [...template.content.querySelectorAll("*")].filter(
      (element) => !ALLOWED.has(element.localName) || [...element.attributes].some((attribute) => attribute.name.startsWith("on")),
    );
    expect(unsafe.map((element) => element.outerHTML)).toEqual([]);
  });
});
