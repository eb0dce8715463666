// @vitest-environment jsdom
import { describe, expect, it } from "vitest";
import { sanitizeMessageHtml } from "./sanitizeMessageHtml";

const ALLOWED = new Set(["p", "br", "strong", "b", "em", "i", "s", "strike", "del", "code", "pre", "a", "ul", "ol", "li", "span"]);
const ALLOWED_ATTRIBUTES = new Set(["href", "class", "target", "rel", "data-type", "data-id", "data-label", "data-mention-suggestion-char"]);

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
    [
      "drops script addresses from links and opens the others apart",
      '<a href="javascript:alert(1)">x</a> <a href="https://ok.test">y</a>',
      '<a target="_blank" rel="noopener noreferrer">x</a> <a href="https://ok.test" target="_blank" rel="noopener noreferrer">y</a>',
    ],
    ["drops other data attributes", '<span data-secret="1">z</span>', "<span>z</span>"],
    ["keeps escaped markup as text", "<p>a &lt;script&gt; &amp; b > c<br>d<br/>e</p>", "<p>a &lt;script&gt; &amp; b &gt; c<br>d<br>e</p>"],
    ["keeps bare lists and code blocks", "<ol><li><s>x</s></li></ol><pre><code>a &lt; b</code></pre>", "<ol><li><s>x</s></li></ol><pre><code>a &lt; b</code></pre>"],
  ])("%s", (_name, html, expected) => {
    // Compared as parsed markup: plain messages come back as written, not re-serialised.
    expect(parsed(sanitizeMessageHtml(html))).toBe(parsed(expected));
  });

  it.each([
    ["mailto and tel", '<a href="mailto:a@b.test">m</a><a href="TEL:+1">t</a>', ['mailto:a@b.test', "TEL:+1"]],
    ["script addresses in mixed case", '<a href="JaVaScRiPt:alert(1)">x</a>', [null]],
    ["entity-encoded script addresses", '<a href="jav&#x61;script&colon;alert(1)">x</a><a href="&#106;avascript:alert(1)">y</a>', [null, null]],
    ["data addresses", '<a href="data:text/html,<script>alert(1)</script>">x</a>', [null]],
    ["relative addresses", '<a href="/workspace?view=x">x</a><a href="//evil.test">y</a>', [null, null]],
  ])("keeps only web, mail and phone addresses: %s", (_name, html, hrefs) => {
    const template = document.createElement("template");
    template.innerHTML = sanitizeMessageHtml(html);
    const links = [...template.content.querySelectorAll("a")];
    expect(links.map((link) => link.getAttribute("href"))).toEqual(hrefs);
    expect(links.every((link) => link.target === "_blank" && link.rel === "noopener noreferrer")).toBe(true);
  });

  it.each([
    ["utility classes that would cover the window", '<p class="fixed inset-0 z-50">x</p>', "<p>x</p>"],
    ["all but the allowed class tokens", '<code class="language-py bg-danger">a</code><span class="hljs-keyword w-screen">b</span>', '<code class="language-py">a</code><span class="hljs-keyword">b</span>'],
    ["ids and names that would shadow globals", '<p id="__CORVANE_HOST__">x</p><a name="__CORVANE_HOST__" href="https://a.test">y</a>', '<p>x</p><a href="https://a.test" target="_blank" rel="noopener noreferrer">y</a>'],
  ])("drops %s", (_name, html, expected) => {
    expect(parsed(sanitizeMessageHtml(html))).toBe(parsed(expected));
  });

  it.each([
    ["a script after bare tags", "<p><em>x</em></p><script>alert(1)</script>"],
    ["an allowed tag with an event attribute", "<p>ok</p><br onclick=\"x()\"><B onclick=\"y()\">b</B>"],
    ["an image beside bare tags", "<p><strong>x</strong><img src=x onerror=y()></p>"],
    ["an allowed name as a prefix", "<b>x</b><bx onclick=\"z()\">y</bx><pre><script>alert(2)</script></pre>"],
    ["a comment hiding markup", "<p>a<!-- x --><iframe src=\"javascript:alert(3)\"></iframe></p>"],
    ["an svg with onload", '<svg onload="alert(1)"><circle/></svg><p>x</p>'],
    ["a form with formaction", '<form action="https://x.test"><button formaction="javascript:alert(1)">go</button><input name="a"></form>'],
    ["style, base and meta elements", '<style>*{display:none}</style><base href="https://evil.test/"><meta http-equiv="refresh" content="0;url=https://evil.test">'],
    ["mXSS through nested foreign content", '<math><mtext><table><mglyph><style><!--</style><img title="--&gt;&lt;img src=1 onerror=alert(1)&gt;">'],
    ["an mXSS noscript nesting", '<noscript><p title="</noscript><img src=x onerror=alert(1)>">'],
  ])("never lets through %s", (_name, html) => {
    const template = document.createElement("template");
    template.innerHTML = sanitizeMessageHtml(html);
    const unsafe = [...template.content.querySelectorAll("*")].filter(
      (element) => !ALLOWED.has(element.localName) || [...element.attributes].some((attribute) => !ALLOWED_ATTRIBUTES.has(attribute.name)),
    );
    expect(unsafe.map((element) => element.outerHTML)).toEqual([]);
  });
});
