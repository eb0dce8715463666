import { AtSign, Megaphone } from "lucide-react";
import { createPortal } from "react-dom";
import { useStore } from "zustand";
import { cn } from "../../app/ui/cn";
import { pickAt, type OpenList, type SuggestionStore } from "./suggestionStore";
import { mentionInitials } from "./suggestions";

function placement(rect: DOMRect | null): React.CSSProperties {
  if (!rect) return { left: 16, bottom: 96 };
  // Above the caret: the composers sit at the bottom of the window.
  return { left: Math.max(8, rect.left), bottom: Math.max(8, window.innerHeight - rect.top + 6) };
}

/** The open mention or command list of one editor, drawn over the page. */
export function SuggestionList({ store }: { store: SuggestionStore }) {
  const open = useStore(store, (state) => state.open);
  if (!open) return null;
  return createPortal(
    <div
      role="listbox"
      aria-label={open.kind === "mention" ? "Mention someone" : "Commands"}
      style={placement(open.rect)}
      className="fixed z-50 w-72 overflow-hidden rounded-lg border border-hair bg-surface text-sm shadow-popover"
      // Picking with the pointer must not take the focus from the editor first.
      onMouseDown={(event) => event.preventDefault()}
    >
      <div className="max-h-72 overflow-y-auto p-1">{open.kind === "mention" ? <MentionEntries open={open} /> : <SlashEntries open={open} />}</div>
      <p className="border-t border-hair px-3 py-1.5 text-[11px] text-ink-subtle">
        ↑↓ ↵ to {open.kind === "mention" ? "select" : "run"} · esc to dismiss
      </p>
    </div>,
    document.body,
  );
}

function Entry({ open, index, children }: { open: OpenList; index: number; children: React.ReactNode }) {
  const on = open.highlighted === index;
  return (
    <button
      type="button"
      role="option"
      aria-selected={on}
      onClick={() => pickAt(open, index)}
      className={cn("flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left", on ? "bg-surface-sunken" : "hover:bg-surface-sunken")}
    >
      {children}
      {on && <span aria-hidden="true" className="ml-auto text-xs text-ink-subtle">↵</span>}
    </button>
  );
}

function MentionEntries({ open }: { open: Extract<OpenList, { kind: "mention" }> }) {
  if (open.items.length === 0) return open.loading ? null : <p className="px-2 py-1.5 text-ink-muted">No matches</p>;
  const mixed = open.items.some((c) => c.kind === "broadcast") && open.items.some((c) => c.kind === "member");
  const firstMember = open.items.findIndex((c) => c.kind === "member");
  return (
    <>
      {open.items.map((candidate, index) => (
        <div key={candidate.id}>
          {mixed && index === 0 && <Heading>Notify</Heading>}
          {mixed && index === firstMember && <Heading>People</Heading>}
          <Entry open={open} index={index}>
            <span aria-hidden="true" className="inline-flex size-6 shrink-0 items-center justify-center rounded bg-surface-sunken text-[10px] font-semibold text-ink-muted">
              {candidate.kind === "broadcast" ? (
                candidate.id === "broadcast:channel" ? <Megaphone className="size-3.5" strokeWidth={1.75} /> : <AtSign className="size-3.5" strokeWidth={1.75} />
              ) : (
                mentionInitials(candidate.label)
              )}
            </span>
            <span className="min-w-0">
              <span className="block truncate font-medium text-ink">{candidate.kind === "broadcast" ? `@${candidate.label}` : candidate.label}</span>
              <span className="block truncate text-xs text-ink-muted">{candidate.secondary}</span>
            </span>
          </Entry>
        </div>
      ))}
    </>
  );
}

function SlashEntries({ open }: { open: Extract<OpenList, { kind: "slash" }> }) {
  if (open.items.length === 0) return open.loading ? null : <p className="px-2 py-1.5 text-ink-muted">No commands</p>;
  return (
    <>
      {open.items.map((command, index) => (
        <Entry key={command.id} open={open} index={index}>
          <span aria-hidden="true" className="inline-flex size-6 shrink-0 items-center justify-center rounded bg-surface-sunken">
            {command.icon ?? "\u2318"}
          </span>
          <span className="min-w-0">
            <span className="block font-medium text-ink">{command.title}</span>
            <span className="block truncate text-xs text-ink-muted">{command.description}</span>
          </span>
        </Entry>
      ))}
    </>
  );
}

function Heading({ children }: { children: React.ReactNode }) {
  return <p className="px-2 pb-0.5 pt-1.5 text-[11px] font-semibold uppercase tracking-wide text-ink-subtle">{children}</p>;
}
