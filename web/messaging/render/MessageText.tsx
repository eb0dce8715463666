import { memo, useEffect, useMemo, useSyncExternalStore } from "react";
import { cn } from "../../app/ui/cn";
import { hasCodeBlock, messageDisplayHtml } from "./displayHtml";
import { currentHighlighter, loadHighlighter, subscribeHighlighter } from "./highlighterLoader";

/** The display HTML of a message text; asks for the highlighter when a code block needs it. */
export function useDisplayHtml(text: string): string {
  const highlight = useSyncExternalStore(subscribeHighlighter, currentHighlighter, currentHighlighter);
  const html = useMemo(() => messageDisplayHtml(text, highlight), [text, highlight]);
  const wantsHighlighter = !highlight && hasCodeBlock(html);
  useEffect(() => {
    if (wantsHighlighter) void loadHighlighter();
  }, [wantsHighlighter]);
  return html;
}

/**
 * A message's rich text as shown in the channel, threads, pins and bookmarks. The one
 * place that sets inner HTML, and it only ever takes the sanitiser's output.
 */
export const MessageText = memo(function MessageText({ text, className }: { text: string; className?: string }) {
  const html = useDisplayHtml(text);
  return <div className={cn("message-body break-words text-sm leading-relaxed text-ink", className)} dangerouslySetInnerHTML={{ __html: html }} />;
});
