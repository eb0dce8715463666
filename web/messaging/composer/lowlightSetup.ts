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

export const lowlight = createLowlight({ html: xml, css, javascript, typescript, python, java, json });
