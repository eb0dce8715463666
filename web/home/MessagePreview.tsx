import { sanitizeMessageHtml } from "../messaging/sanitizeMessageHtml";
import { cn } from "../app/ui/cn";

/** Message HTML shown in a list entry: sanitised, at most two lines. */
export function MessagePreview({ html, className }: { html: string; className?: string }) {
  return (
    <div
      className={cn("line-clamp-2 text-sm text-ink [&_p]:inline [&_p]:after:content-['_'] [&_.mention]:font-medium [&_.mention]:text-signal", className)}
      dangerouslySetInnerHTML={{ __html: sanitizeMessageHtml(html) }}
    />
  );
}
