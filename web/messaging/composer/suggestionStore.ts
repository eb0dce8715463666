// The open suggestion list of one editor (mentions or slash commands). The
// editor's suggestion plugins write it; the list component draws it; the
// Enter binding asks it whether a list owns the keys.
import { createStore, type StoreApi } from "zustand/vanilla";
import type { MentionCandidate, SlashCommand } from "./suggestions";
import { moveHighlight } from "./suggestions";

export type OpenList =
  | { kind: "mention"; items: MentionCandidate[]; loading: boolean; highlighted: number; rect: DOMRect | null; pick(item: MentionCandidate): void }
  | { kind: "slash"; items: SlashCommand[]; loading: boolean; highlighted: number; rect: DOMRect | null; pick(item: SlashCommand): void };

export interface SuggestionState {
  open: OpenList | null;
}

export type SuggestionStore = StoreApi<SuggestionState>;

export function createSuggestionStore(): SuggestionStore {
  return createStore<SuggestionState>(() => ({ open: null }));
}

function sameItems<T>(a: readonly T[], b: readonly T[]): boolean {
  return a.length === b.length && a.every((item, i) => item === b[i]);
}

/** Shows or updates a list; the highlight returns to the first entry whenever the entries change. */
export function showList(store: SuggestionStore, next: Omit<OpenList, "highlighted">): void {
  const current = store.getState().open;
  const keep = current && current.kind === next.kind && sameItems<unknown>(current.items, next.items) ? current.highlighted : 0;
  store.setState({ open: { ...next, highlighted: keep } as OpenList });
}

export function hideList(store: SuggestionStore): void {
  if (store.getState().open) store.setState({ open: null });
}

/** The list's keys: arrows move with wrap-around, Enter picks, Escape hides. Answers whether the key was taken. */
export function listKey(store: SuggestionStore, key: string, exit: () => void): boolean {
  const open = store.getState().open;
  if (!open) return false;
  if (key === "ArrowUp" || key === "ArrowDown") {
    store.setState({ open: { ...open, highlighted: moveHighlight(open.highlighted, open.items.length, key === "ArrowUp" ? -1 : 1) } });
    return true;
  }
  if (key === "Enter") {
    pickAt(open, open.highlighted);
    return true;
  }
  if (key === "Escape") {
    exit();
    hideList(store);
    return true;
  }
  return false;
}

export function pickAt(open: OpenList, index: number): void {
  if (open.kind === "mention") {
    const item = open.items[index];
    if (item) open.pick(item);
  } else {
    const item = open.items[index];
    if (item) open.pick(item);
  }
}
