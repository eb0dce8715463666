import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { SortableContext, useSortable, verticalListSortingStrategy } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { MoreHorizontal } from "lucide-react";
import { memo, useState, type RefObject } from "react";
import { cn } from "../app/ui/cn";
import { AddCard } from "./AddCard";
import { CardTile } from "./CardTile";
import { ConfirmDialog } from "./ConfirmDialog";
import type { Person } from "./roster";
import { taskStore } from "./taskStore";
import { useTasks } from "./useTasks";

const EMPTY: string[] = [];

export function deleteListText(name: string, count: number): string {
  return `"${name}" and its ${count} ${count === 1 ? "card" : "cards"} will be permanently deleted.`;
}

function ListName({ token, listId, name, editing, onDone }: { token: string; listId: string; name: string; editing: boolean; onDone(): void }) {
  const [draft, setDraft] = useState(name);
  if (!editing) return <h2 className="min-w-0 truncate text-sm font-semibold">{name}</h2>;
  const save = () => {
    const trimmed = draft.trim();
    if (trimmed && trimmed !== name) void taskStore.renameList(token, listId, trimmed);
    onDone();
  };
  return (
    <input
      autoFocus
      aria-label="List name"
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onPointerDown={(event) => event.stopPropagation()}
      onKeyDown={(event) => {
        event.stopPropagation();
        if (event.key === "Enter") save();
        else if (event.key === "Escape") onDone();
      }}
      onBlur={save}
      className="h-7 min-w-0 flex-1 rounded border border-hair bg-surface px-1.5 text-sm font-semibold outline-none"
    />
  );
}

export interface ListColumnProps {
  token: string;
  listId: string;
  roster: readonly Person[];
  suppressClick: RefObject<boolean>;
  onOpenCard(cardId: string): void;
}

/** One list: its header is the drag handle; its cards sort vertically. */
export const ListColumn = memo(function ListColumn({ token, listId, roster, suppressClick, onOpenCard }: ListColumnProps) {
  const list = useTasks((state) => state.lists[listId]);
  const cardIds = useTasks((state) => state.cardIdsByList[listId] ?? EMPTY);
  const [renaming, setRenaming] = useState(false);
  const [confirming, setConfirming] = useState(false);
  const { setNodeRef, setActivatorNodeRef, attributes, listeners, transform, transition, isDragging } = useSortable({ id: listId, data: { kind: "list" } });
  if (!list) return null;
  return (
    <section
      ref={setNodeRef}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      className={cn("flex max-h-full w-[272px] shrink-0 flex-col rounded-xl bg-surface-sunken", isDragging && "opacity-40")}
      data-list-id={listId}
      aria-label={list.name}
    >
      <header ref={setActivatorNodeRef} {...attributes} {...listeners} aria-roledescription="list" className="flex cursor-grab items-center gap-2 px-3 pb-1 pt-2.5">
        <ListName key={String(renaming)} token={token} listId={listId} name={list.name} editing={renaming} onDone={() => setRenaming(false)} />
        <span className="text-xs text-ink-subtle">{cardIds.length}</span>
        <DropdownMenu.Root>
          <DropdownMenu.Trigger asChild>
            <button type="button" aria-label="List actions" onPointerDown={(event) => event.stopPropagation()} className="ml-auto rounded p-1 text-ink-muted hover:bg-accent-soft">
              <MoreHorizontal className="size-4" strokeWidth={1.75} />
            </button>
          </DropdownMenu.Trigger>
          <DropdownMenu.Portal>
            <DropdownMenu.Content align="end" className="z-50 min-w-36 rounded-md border border-hair bg-surface p-1 text-sm shadow-popover">
              <DropdownMenu.Item onSelect={() => setRenaming(true)} className="cursor-default rounded px-2 py-1.5 outline-none data-[highlighted]:bg-accent-soft">
                Rename
              </DropdownMenu.Item>
              <DropdownMenu.Item onSelect={() => setConfirming(true)} className="cursor-default rounded px-2 py-1.5 text-danger outline-none data-[highlighted]:bg-accent-soft">
                Delete list
              </DropdownMenu.Item>
            </DropdownMenu.Content>
          </DropdownMenu.Portal>
        </DropdownMenu.Root>
      </header>
      <SortableContext items={cardIds} strategy={verticalListSortingStrategy}>
        <ul className="flex min-h-2 flex-col gap-2 overflow-y-auto px-2 py-1">
          {cardIds.map((cardId) => (
            <CardTile key={cardId} cardId={cardId} listId={listId} roster={roster} suppressClick={suppressClick} onOpen={onOpenCard} />
          ))}
        </ul>
      </SortableContext>
      <div className="p-2">
        <AddCard token={token} listId={listId} />
      </div>
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Delete this list?"
        text={deleteListText(list.name, cardIds.length)}
        onConfirm={() => void taskStore.deleteList(token, listId)}
      />
    </section>
  );
});
