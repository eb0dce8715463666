// Whether pasted plain text is code, and which of the editor's languages it is.
// Pure, so a paste decides without touching the editor.

/** The languages the editor highlights, in the selector's order. */
export const CODE_LANGUAGES = ["html", "css", "javascript", "typescript", "python", "java"] as const;
export type CodeLanguage = (typeof CODE_LANGUAGES)[number] | "json";

const INDENTED_LINE = /^(?: {2,}|\t)/m;

const CODE_TESTS: readonly RegExp[] = [
  /^(?:function|const|let|var|class|import|export|interface|type)\s/m,
  /^(?:def|class|import|from|if|elif|else|for|while)\s/m,
  /^(?:public|private|protected|class|interface|static|void)\s/m,
  /[{}[\];()]/,
  INDENTED_LINE,
  /=>/,
  /<\/?[a-z].*>/i,
  /^\s*(?:#include|using|namespace)/m,
  /^\$[\w-]+:/m,
];

export function looksLikeCode(text: string): boolean {
  const matches = CODE_TESTS.filter((test) => test.test(text)).length;
  if (matches >= 2) return true;
  const lines = text.split(/\r?\n/);
  return lines.length > 2 && INDENTED_LINE.test(text) && matches >= 1;
}

const SCRIPT_LINE = /^(?:import|export|interface|type|const|let)\b/m;
const TYPE_ANNOTATION = /:\s*(?:string|number|boolean|any)\s*[;,=]/;
const INTERFACE_DECLARATION = /\binterface\s+\w+/;
const PYTHON_LINE = /^(?:def|class|import|from)\b/m;
const PYTHON_BLOCK = /:[ \t]*\r?\n {4}\S/;
const HTML_TAG = /<[a-z][^>]*>/i;
const HTML_CLOSING_TAG = /<\/[a-z][^>]*>/i;
// Within one line: a value free to run past line ends would read a long "name: value"
// text without semicolons once per line to its end, freezing the paste for minutes.
const CSS_DECLARATION = /^[ \t]*[a-z-]+[ \t]*:[ \t]*[^;\r\n]+;[ \t]*$/im;
const CSS_SELECTOR = /^[.#]\w/m;
const JAVA_DECLARATION = /^(?:public|private|protected)\s+(?:class|interface|static|void)\b/m;

function isJsonObject(text: string): boolean {
  const trimmed = text.trim();
  if (!trimmed.startsWith("{") || !trimmed.endsWith("}") || !trimmed.includes(":") || HTML_TAG.test(trimmed)) return false;
  try {
    JSON.parse(trimmed);
    return true;
  } catch {
    return false;
  }
}

/** The first matching language, or null for the highlighter's own guess. */
export function detectLanguage(text: string): CodeLanguage | null {
  if (SCRIPT_LINE.test(text) || text.includes("=>")) {
    return TYPE_ANNOTATION.test(text) || INTERFACE_DECLARATION.test(text) ? "typescript" : "javascript";
  }
  if (PYTHON_LINE.test(text) || PYTHON_BLOCK.test(text)) return "python";
  if (HTML_TAG.test(text) && HTML_CLOSING_TAG.test(text)) return "html";
  if (CSS_DECLARATION.test(text) || CSS_SELECTOR.test(text)) return "css";
  if (JAVA_DECLARATION.test(text)) return "java";
  if (isJsonObject(text)) return "json";
  return null;
}
