import type { CardDetails, Checklist, ChecklistItem, TaskComment, TaskLabel } from "./detailsTypes";
import { positionAfterLast } from "./positions";

/** A change not yet answered, applied on top of every record the service sends. */
export type DetailsChange = (details: CardDetails) => CardDetails;

interface Pending {
  seq: number;
  change: DetailsChange;
}

export interface DetailsLayer {
  /** The last record the service sent. */
  base: CardDetails | null;
  pending: readonly Pending[];
  shown: CardDetails | null;
}

export const emptyLayer: DetailsLayer = { base: null, pending: [], shown: null };

function compose(base: CardDetails, pending: readonly Pending[]): CardDetails {
  return pending.reduce((details, entry) => entry.change(details), base);
}

/** A record from a load or an answer becomes the base; changes still pending apply again on top. */
export function rebase(layer: DetailsLayer, details: CardDetails): DetailsLayer {
  return { ...layer, base: details, shown: compose(details, layer.pending) };
}

export function addPending(layer: DetailsLayer, seq: number, change: DetailsChange): DetailsLayer {
  if (!layer.shown) return layer;
  const pending = [...layer.pending, { seq, change }];
  return { base: layer.base, pending, shown: layer.base ? compose(layer.base, pending) : change(layer.shown) };
}

/**
 * The change `seq` was answered: with the whole record on success, with null
 * on failure (its optimistic part is dropped). `shownBefore` is what was shown
 * before it, for the case that no base exists yet.
 */
export function settle(layer: DetailsLayer, seq: number, answer: CardDetails | null, shownBefore: CardDetails | null): DetailsLayer {
  const pending = layer.pending.filter((entry) => entry.seq !== seq);
  const base = answer ?? layer.base;
  return { base, pending, shown: base ? compose(base, pending) : shownBefore };
}

export function isOptimisticId(id: string): boolean {
  return id.startsWith("optimistic-");
}

/** Checklists made within this long before an optimistic one may be the service's copy of it. */
export const CHECKLIST_MATCH_WINDOW_MS = 30_000;

export function addChecklistChange(checklist: Checklist): DetailsChange {
  return (details) => {
    const alreadyThere = details.checklists.some(
      (existing) =>
        existing.id === checklist.id ||
        (!isOptimisticId(existing.id) &&
          existing.title === checklist.title &&
          existing.createdBy === checklist.createdBy &&
          existing.createdAt >= checklist.createdAt - CHECKLIST_MATCH_WINDOW_MS),
    );
    if (alreadyThere) return details;
    const position = positionAfterLast(details.checklists.map((c) => c.position));
    return { ...details, checklists: [...details.checklists, { ...checklist, position }] };
  };
}

function mapChecklists(details: CardDetails, map: (checklist: Checklist) => Checklist | null): CardDetails {
  return { ...details, checklists: details.checklists.flatMap((checklist) => map(checklist) ?? []) };
}

export function renameChecklistChange(checklistId: string, title: string, now: number): DetailsChange {
  return (details) => mapChecklists(details, (c) => (c.id === checklistId ? { ...c, title, updatedAt: now } : c));
}

export function deleteChecklistChange(checklistId: string): DetailsChange {
  return (details) => mapChecklists(details, (c) => (c.id === checklistId ? null : c));
}

export function addItemChange(checklistId: string, item: ChecklistItem): DetailsChange {
  return (details) =>
    mapChecklists(details, (c) =>
      c.id === checklistId && !c.items.some((existing) => existing.id === item.id)
        ? { ...c, items: [...c.items, { ...item, position: positionAfterLast(c.items.map((i) => i.position)) }] }
        : c,
    );
}

export function changeItemChange(itemId: string, change: { checked: boolean } | { text: string }, now: number): DetailsChange {
  return (details) =>
    mapChecklists(details, (c) => ({ ...c, items: c.items.map((item) => (item.id === itemId ? { ...item, ...change, updatedAt: now } : item)) }));
}

export function deleteItemChange(itemId: string): DetailsChange {
  return (details) => mapChecklists(details, (c) => ({ ...c, items: c.items.filter((item) => item.id !== itemId) }));
}

export function addLabelChange(labelId: string): DetailsChange {
  return (details) => {
    const label = details.availableLabels.find((l) => l.id === labelId);
    if (!label || details.labels.some((l) => l.id === labelId)) return details;
    return { ...details, labels: [...details.labels, label] };
  };
}

export function createLabelChange(label: TaskLabel): DetailsChange {
  return (details) => ({
    ...details,
    labels: [...details.labels, label],
    availableLabels: [...details.availableLabels, label],
  });
}

export function removeLabelChange(labelId: string): DetailsChange {
  return (details) => ({ ...details, labels: details.labels.filter((l) => l.id !== labelId) });
}

export function addCommentChange(comment: TaskComment): DetailsChange {
  return (details) => ({ ...details, comments: [comment, ...details.comments] });
}

export function deleteCommentChange(commentId: string): DetailsChange {
  return (details) => ({ ...details, comments: details.comments.filter((c) => c.id !== commentId) });
}
