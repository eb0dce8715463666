import { cn } from "../app/ui/cn";
import { MessageText } from "../messaging/render/MessageText";

/** Message HTML shown in a list entry: displayed as in the channel, at most two lines. */
export function MessagePreview({ html, className }: { html: string; className?: string }) {
  return (
    <MessageText
      text={html}
      className={cn("line-clamp-2 text-sm text-ink [&_p]:inline [&_p]:after:content-['_'] [&_.mention]:font-medium [&_.mention]:text-signal", className)}
    />
  );
}
