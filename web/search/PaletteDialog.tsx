import * as RadixDialog from "@radix-ui/react-dialog";
import { Search } from "lucide-react";
import { useEffect, useMemo, useRef, type KeyboardEvent, type UIEvent } from "react";
import { useStore } from "zustand";
import { activateEntry, type PaletteActions } from "./paletteActions";
import { paletteEntries, resultPlace, type PaletteEntry } from "./paletteEntries";
import type { PaletteStore } from "./paletteStore";
import { PaletteRow } from "./PaletteRows";
import type { SwitcherItem } from "./switcher";

/** Rows left below the highlighted one, or pixels below the view, when the next page is asked for. */
const MORE_ROWS_AHEAD = 3;
const MORE_PIXELS_AHEAD = 120;

export interface PaletteDialogProps {
  store: PaletteStore;
  items: readonly SwitcherItem[];
  /** Direct conversations by channel id, named for the other person. */
  directNames: ReadonlyMap<string, string>;
  actions: Omit<PaletteActions, "searchMessages">;
  onClose(): void;
}

function StatusLine({ store }: { store: PaletteStore }) {
  const mode = useStore(store.state, (state) => state.mode);
  const search = useStore(store.state, (state) => state.search);
  if (mode !== "messages") return null;
  let text: string | null = null;
  if (search.status === "loading") text = "Searching…";
  else if (search.status === "more") text = "Loading more…";
  else if (search.status === "ready" && search.results.length === 0) text = `No messages match "${search.query}"`;
  if (search.status === "error") {
    return (
      <p role="alert" className="px-3 py-2 text-sm text-danger">
        {search.error}
      </p>
    );
  }
  return text ? (
    <p role="status" className="px-3 py-2 text-sm text-ink-muted">
      {text}
    </p>
  ) : null;
}

function heading(mode: string, query: string): string {
  if (mode === "messages") return "Messages";
  return query.trim() ? "Go to" : "Recent conversations";
}

/** The command palette's dialog: a field, the entries under it and what the keys do. */
export function PaletteDialog({ store, items, directNames, actions, onClose }: PaletteDialogProps) {
  const { query, mode, active, search } = useStore(store.state);
  const entries = useMemo(() => paletteEntries({ query, mode, search }, items), [query, mode, search, items]);
  const shown = Math.min(active, Math.max(entries.length - 1, 0));
  const list = useRef<HTMLUListElement>(null);

  const choose = (entry: PaletteEntry | undefined) => {
    if (!entry) return;
    const outcome = activateEntry(entry, { ...actions, searchMessages: () => store.searchMessages() });
    if (outcome === "close") onClose();
  };

  // Readers who page with the arrows get the next page before they reach the end.
  useEffect(() => {
    if (mode === "messages" && entries.length > 0 && shown >= entries.length - MORE_ROWS_AHEAD) store.loadMore();
  }, [mode, shown, entries.length, store]);

  useEffect(() => {
    const row = list.current?.querySelector<HTMLElement>(`[aria-selected="true"]`);
    row?.scrollIntoView?.({ block: "nearest" });
  }, [shown, entries]);

  const handleKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "ArrowDown" || event.key === "ArrowUp") {
      event.preventDefault();
      store.move(event.key === "ArrowDown" ? 1 : -1, entries.length);
    } else if (event.key === "Enter" && !event.nativeEvent.isComposing) {
      event.preventDefault();
      choose(entries[shown]);
    }
  };

  const handleScroll = (event: UIEvent<HTMLUListElement>) => {
    const box = event.currentTarget;
    if (mode === "messages" && box.scrollHeight - box.scrollTop - box.clientHeight < MORE_PIXELS_AHEAD) store.loadMore();
  };

  const optionId = (index: number) => `palette-option-${index}`;
  return (
    <RadixDialog.Root open onOpenChange={(open) => !open && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <RadixDialog.Content
          aria-describedby={undefined}
          className="fixed left-1/2 top-[12vh] z-50 flex max-h-[70vh] w-[calc(100%-2rem)] max-w-xl -translate-x-1/2 flex-col overflow-hidden rounded-xl border border-hair bg-surface text-ink shadow-popover"
        >
          <RadixDialog.Title className="sr-only">Search</RadixDialog.Title>
          <div className="flex items-center gap-2 border-b border-hair px-3">
            <Search className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
            <input
              autoFocus
              role="combobox"
              aria-label="Search"
              aria-expanded="true"
              aria-controls="palette-entries"
              aria-activedescendant={entries.length > 0 ? optionId(shown) : undefined}
              placeholder="Jump to a conversation or search messages"
              value={query}
              onChange={(event) => store.setQuery(event.target.value)}
              onKeyDown={handleKeyDown}
              className="h-12 min-w-0 flex-1 bg-transparent text-sm text-ink outline-none placeholder:text-ink-subtle"
            />
          </div>
          <p className="px-3 pb-1 pt-2.5 text-xs font-medium text-ink-subtle">{heading(mode, query)}</p>
          <ul id="palette-entries" role="listbox" aria-label={heading(mode, query)} ref={list} onScroll={handleScroll} className="min-h-0 flex-1 overflow-y-auto px-1.5 pb-1.5">
            {entries.map((entry, index) => (
              <PaletteRow
                key={entry.key}
                id={optionId(index)}
                entry={entry}
                active={index === shown}
                placeOf={(result) => resultPlace(result, directNames)}
                onPoint={() => store.setActive(index)}
                onChoose={() => choose(entry)}
              />
            ))}
          </ul>
          <StatusLine store={store} />
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
