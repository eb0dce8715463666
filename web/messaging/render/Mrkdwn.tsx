import { Fragment } from "react";
import { parseInline, parseMrkdwn, type MrkInline, type MrkLine } from "./mrkdwn";
import type { BlockText } from "./blocks";

export function MrkInlineView({ nodes }: { nodes: readonly MrkInline[] }) {
  return (
    <>
      {nodes.map((node, index) => {
        switch (node.kind) {
          case "text":
            return <Fragment key={index}>{node.text}</Fragment>;
          case "code":
            return (
              <code key={index} className="rounded bg-surface-sunken px-1 py-0.5 font-mono text-[0.85em]">
                {node.text}
              </code>
            );
          case "bold":
            return (
              <strong key={index} className="font-semibold">
                <MrkInlineView nodes={node.children} />
              </strong>
            );
          case "italic":
            return (
              <em key={index}>
                <MrkInlineView nodes={node.children} />
              </em>
            );
          case "strike":
            return (
              <s key={index}>
                <MrkInlineView nodes={node.children} />
              </s>
            );
          case "link":
            return (
              <a key={index} href={node.href} target="_blank" rel="noopener noreferrer" className="text-accent underline-offset-2 hover:underline">
                <MrkInlineView nodes={node.children} />
              </a>
            );
        }
      })}
    </>
  );
}

function LineView({ line }: { line: MrkLine }) {
  if (line.kind === "text") return <MrkInlineView nodes={line.inline} />;
  return (
    <span className="inline-flex items-center gap-2 align-middle" data-testid="mrkdwn-bar">
      <MrkInlineView nodes={line.before} />
      <span aria-hidden="true" className="inline-flex gap-px">
        {Array.from({ length: line.filled }, (_, index) => (
          <span key={`f${index}`} className="h-2.5 w-2.5 rounded-[2px] bg-accent" />
        ))}
        {Array.from({ length: line.empty }, (_, index) => (
          <span key={`e${index}`} className="h-2.5 w-2.5 rounded-[2px] bg-surface-sunken" />
        ))}
      </span>
      <small className="text-xs text-ink-muted">{line.after}</small>
    </span>
  );
}

/** A block text: plain text as written (line breaks kept), mrkdwn with its subset. */
export function BlockTextView({ text, className }: { text: BlockText; className?: string }) {
  if (text.type === "plain_text") return <div className={`whitespace-pre-wrap ${className ?? ""}`}>{text.text}</div>;
  return (
    <div className={className}>
      {parseMrkdwn(text.text).map((block, index) => {
        switch (block.kind) {
          case "list":
            return (
              <ul key={index} className="ml-5 list-disc">
                {block.items.map((item, itemIndex) => (
                  <li key={itemIndex}>
                    <MrkInlineView nodes={item} />
                  </li>
                ))}
              </ul>
            );
          case "quote":
            return (
              <blockquote key={index} className="border-l-2 border-hair pl-3 text-ink-muted">
                {block.lines.map((line, lineIndex) => (
                  <Fragment key={lineIndex}>
                    {lineIndex > 0 && <br />}
                    <MrkInlineView nodes={line} />
                  </Fragment>
                ))}
              </blockquote>
            );
          case "paragraph":
            return (
              <p key={index}>
                {block.lines.map((line, lineIndex) => (
                  <Fragment key={lineIndex}>
                    {lineIndex > 0 && <br />}
                    <LineView line={line} />
                  </Fragment>
                ))}
              </p>
            );
        }
      })}
    </div>
  );
}

/** One line of mrkdwn with its inline marks (poll labels). */
export function MrkdwnLine({ text }: { text: string }) {
  return <MrkInlineView nodes={parseInline(text)} />;
}
