// Loaded on first use (a message with a code block): the highlighter and its
// languages are a large part of the interface and the sign-in screen needs none.
import type { ElementContent, RootContent } from "hast";
import bash from "highlight.js/lib/languages/bash";
import c from "highlight.js/lib/languages/c";
import cpp from "highlight.js/lib/languages/cpp";
import css from "highlight.js/lib/languages/css";
import go from "highlight.js/lib/languages/go";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import kotlin from "highlight.js/lib/languages/kotlin";
import php from "highlight.js/lib/languages/php";
import python from "highlight.js/lib/languages/python";
import ruby from "highlight.js/lib/languages/ruby";
import rust from "highlight.js/lib/languages/rust";
import shell from "highlight.js/lib/languages/shell";
import sql from "highlight.js/lib/languages/sql";
import swift from "highlight.js/lib/languages/swift";
import typescript from "highlight.js/lib/languages/typescript";
import xml from "highlight.js/lib/languages/xml";
import { createLowlight } from "lowlight";

const lowlight = createLowlight({ javascript, typescript, python, java, cpp, c, css, xml, json, bash, shell, go, rust, sql, php, ruby, swift, kotlin });
// "html" and "sh" are names of xml and bash; guessing each language once is enough.
const AUTO_SUBSET = ["javascript", "typescript", "python", "java", "cpp", "c", "css", "xml", "json", "bash", "shell", "go", "rust", "sql", "php", "ruby", "swift", "kotlin"];

function blockLanguage(code: Element): string | null {
  const match = /(?:^|\s)language-([^\s]+)/.exec(code.getAttribute("class") ?? "");
  const name = match?.[1]?.toLowerCase();
  return name && lowlight.registered(name) ? name : null;
}

function appendTree(parent: Node, nodes: readonly (RootContent | ElementContent)[], document: Document): void {
  for (const node of nodes) {
    if (node.type === "text") {
      parent.appendChild(document.createTextNode(node.value));
    } else if (node.type === "element") {
      const element = document.createElement(node.tagName);
      const className = node.properties?.className;
      if (Array.isArray(className)) element.setAttribute("class", className.map(String).join(" "));
      appendTree(element, node.children, document);
      parent.appendChild(element);
    }
  }
}

/** Highlights one code element of a code block in place, in its own (inert) document. */
export function highlightCodeElement(code: Element): void {
  const text = code.textContent ?? "";
  const language = blockLanguage(code);
  const tree = language ? lowlight.highlight(language, text) : lowlight.highlightAuto(text, { subset: AUTO_SUBSET });
  const document = code.ownerDocument;
  code.replaceChildren();
  appendTree(code, tree.children, document);
  code.classList.add("hljs");
}
