// The subset of Slack-style "mrkdwn" that app cards use, parsed into a tree that React
// draws: no HTML strings are ever made from card text.
import { httpUrl } from "./safeUrl";

export type MrkInline =
  | { kind: "text"; text: string }
  | { kind: "code"; text: string }
  | { kind: "bold" | "italic" | "strike"; children: MrkInline[] }
  | { kind: "link"; href: string; children: MrkInline[] };

export type MrkLine = { kind: "text"; inline: MrkInline[] } | { kind: "bar"; before: MrkInline[]; filled: number; empty: number; after: string };

export type MrkBlock =
  | { kind: "list"; items: MrkInline[][] }
  | { kind: "quote"; lines: MrkInline[][] }
  | { kind: "paragraph"; lines: MrkLine[] };

const LINK = /^<(https?:\/\/[^|>\s]+)(?:\|([^>\n]*))?>/i;
const MARKS: readonly { open: string; kind: "bold" | "italic" | "strike" }[] = [
  { open: "**", kind: "bold" },
  { open: "*", kind: "bold" },
  { open: "_", kind: "italic" },
  { open: "~", kind: "strike" },
];

const isWordChar = (char: string | undefined) => !!char && /[\p{L}\p{N}]/u.test(char);

/** Inline marks of one line (nothing here spans a line break). */
export function parseInline(text: string): MrkInline[] {
  const nodes: MrkInline[] = [];
  let plain = "";
  const flush = () => {
    if (plain) nodes.push({ kind: "text", text: plain });
    plain = "";
  };
  let index = 0;
  while (index < text.length) {
    const rest = text.slice(index);
    const link = rest.startsWith("<") ? LINK.exec(rest) : null;
    const href = link ? httpUrl(link[1]) : null;
    if (link && href) {
      flush();
      const label = link[2]?.trim() ? link[2] : link[1]!;
      nodes.push({ kind: "link", href, children: [{ kind: "text", text: label }] });
      index += link[0].length;
      continue;
    }
    if (rest.startsWith("`")) {
      const close = rest.indexOf("`", 1);
      if (close > 1) {
        flush();
        nodes.push({ kind: "code", text: rest.slice(1, close) });
        index += close + 1;
        continue;
      }
    }
    const mark = isWordChar(text[index - 1]) ? undefined : MARKS.find((candidate) => rest.startsWith(candidate.open));
    if (mark) {
      const close = findClosing(rest, mark.open);
      if (close !== null) {
        flush();
        nodes.push({ kind: mark.kind, children: parseInline(rest.slice(mark.open.length, close)) });
        index += close + mark.open.length;
        continue;
      }
    }
    plain += text[index];
    index += 1;
  }
  flush();
  return nodes;
}

function findClosing(rest: string, open: string): number | null {
  let from = open.length + 1;
  for (;;) {
    const close = rest.indexOf(open, from);
    if (close < 0) return null;
    // "**" must not be read as an empty "*…*", and a mark closes only at a word's end.
    if (open === "*" && rest[close + 1] === "*") {
      from = close + 2;
      continue;
    }
    if (!isWordChar(rest[close + open.length])) return close;
    from = close + 1;
  }
}

const BULLET = /^\s*[-*•]\s+/;
const QUOTE = /^\s*>\s?/;
const BAR_RUN = /[▓░]+/;

function lineOf(text: string): MrkLine {
  const run = BAR_RUN.exec(text);
  if (!run) return { kind: "text", inline: parseInline(text) };
  const cells = run[0];
  return {
    kind: "bar",
    before: parseInline(text.slice(0, run.index).trimEnd()),
    filled: [...cells].filter((cell) => cell === "▓").length,
    empty: [...cells].filter((cell) => cell === "░").length,
    after: text.slice(run.index + cells.length).trim(),
  };
}

/** Lists, quotes and paragraphs of a mrkdwn text, with their inline marks. */
export function parseMrkdwn(text: string): MrkBlock[] {
  const blocks: MrkBlock[] = [];
  for (const line of text.split(/\r?\n/)) {
    const last = blocks[blocks.length - 1];
    if (BULLET.test(line)) {
      const item = parseInline(line.replace(BULLET, ""));
      if (last?.kind === "list") last.items.push(item);
      else blocks.push({ kind: "list", items: [item] });
    } else if (QUOTE.test(line)) {
      const quoted = parseInline(line.replace(QUOTE, ""));
      if (last?.kind === "quote") last.lines.push(quoted);
      else blocks.push({ kind: "quote", lines: [quoted] });
    } else if (last?.kind === "paragraph") {
      last.lines.push(lineOf(line));
    } else {
      blocks.push({ kind: "paragraph", lines: [lineOf(line)] });
    }
  }
  return blocks;
}
