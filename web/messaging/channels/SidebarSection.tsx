import { ChevronDown, Plus } from "lucide-react";
import { useState, type ReactNode } from "react";
import { cn } from "../../app/ui/cn";

/** A titled, collapsible group of sidebar rows; the title click folds it. */
export function SidebarSection({
  title,
  addLabel,
  onAdd,
  children,
}: {
  title: string;
  addLabel?: string;
  onAdd?(): void;
  children: ReactNode;
}) {
  const [open, setOpen] = useState(true);
  return (
    <section aria-label={title} className="group/section px-3 pt-4">
      <div className="flex items-center gap-1 pb-1">
        <button
          type="button"
          aria-expanded={open}
          onClick={() => setOpen((value) => !value)}
          className="flex min-w-0 flex-1 items-center gap-1 rounded-md px-2 py-0.5 text-left text-xs font-medium text-ink-subtle hover:text-ink"
        >
          <ChevronDown className={cn("size-3.5 shrink-0 transition-transform", !open && "-rotate-90")} strokeWidth={1.75} />
          <span className="truncate">{title}</span>
        </button>
        {onAdd && addLabel && (
          <button
            type="button"
            title={addLabel}
            aria-label={addLabel}
            onClick={onAdd}
            className="flex size-6 items-center justify-center rounded-md text-ink-muted opacity-0 hover:bg-accent-soft hover:text-ink focus-visible:opacity-100 group-hover/section:opacity-100"
          >
            <Plus className="size-3.5" strokeWidth={1.75} />
          </button>
        )}
      </div>
      {open && <ul className="space-y-0.5">{children}</ul>}
    </section>
  );
}

export function UnreadBadge({ count }: { count: number }) {
  return (
    <span aria-hidden="true" className="min-w-5 rounded-full bg-highlight px-1.5 text-center text-xs font-semibold text-white">
      {count}
    </span>
  );
}

export const rowClass = (active: boolean, unread: boolean) =>
  cn(
    "flex h-8 w-full items-center gap-2 rounded-md px-2 text-left text-sm",
    active ? "bg-accent-soft font-medium text-ink" : "text-ink-muted hover:bg-accent-soft hover:text-ink",
    unread && "font-semibold text-ink",
  );
