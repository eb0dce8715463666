// Only the languages the code-block selector offers (plus JSON, which pasted
// code may be detected as) are registered, to keep the editor's chunk small.
import css from "highlight.js/lib/languages/css";
import java from "highlight.js/lib/languages/java";
import javascript from "highlight.js/lib/languages/javascript";
import json from "highlight.js/lib/languages/json";
import python from "highlight.js/lib/languages/python";
import typescript from "highlight.js/lib/languages/typescript";
import xml from "highlight.js/lib/languages/xml";
import { createLowlight } from "lowlight";

const full = createLowlight({ html: xml, css, javascript, typescript, python, java, json });
type Root = ReturnType<typeof full.highlight>;

/**
 * Above this many characters a code block in the editor stays plain. The editor
 * highlights every code block again on each change inside one, and guessing the
 * language of a pasted megabyte (then decorating every token of it) froze the
 * page for minutes; a block this long is read after sending, where it is drawn
 * from the message.
 */
export const HIGHLIGHT_LIMIT = 20_000;

function plain(value: string): Root {
  return { type: "root", children: [{ type: "text", value }] };
}

export const lowlight: typeof full = {
  ...full,
  highlight: (language, value, options) => (value.length > HIGHLIGHT_LIMIT ? plain(value) : full.highlight(language, value, options)),
  highlightAuto: (value, options) => (value.length > HIGHLIGHT_LIMIT ? plain(value) : full.highlightAuto(value, options)),
};
