import { DndContext, DragOverlay, MeasuringStrategy } from "@dnd-kit/core";
import { SortableContext, horizontalListSortingStrategy } from "@dnd-kit/sortable";
import { ArrowLeft, Trash2 } from "lucide-react";
import { lazy, Suspense, useCallback, useEffect, useState } from "react";
import { Button } from "../app/ui/Button";
import { AddList } from "./AddList";
import { CardFace } from "./CardTile";
import { ConfirmDialog } from "./ConfirmDialog";
import { ListColumn } from "./ListColumn";
import { MutationErrorBar } from "./MutationErrorBar";
import type { Person } from "./roster";
import { taskStore } from "./taskStore";
import { useBoardDrag } from "./useBoardDrag";
import { useTasks } from "./useTasks";

const CardDetailsDialog = lazy(() => import("./CardDetailsDialog"));

const EMPTY: string[] = [];
const measuring = { droppable: { strategy: MeasuringStrategy.Always } };

function PlaceholderColumns() {
  return (
    <div className="flex gap-3 p-5" aria-busy="true">
      {[0, 1, 2].map((i) => (
        <div key={i} className="h-64 w-[272px] shrink-0 animate-pulse rounded-xl bg-surface-sunken" />
      ))}
    </div>
  );
}

function BoardName({ token, boardId, name }: { token: string; boardId: string; name: string }) {
  const [editing, setEditing] = useState(false);
  const [draft, setDraft] = useState(name);
  if (!editing) {
    return (
      <button
        type="button"
        title="Rename board"
        onClick={() => {
          setDraft(name);
          setEditing(true);
        }}
        className="min-w-0 truncate rounded px-1 text-base font-semibold hover:bg-accent-soft"
      >
        {name}
      </button>
    );
  }
  const save = () => {
    const trimmed = draft.trim();
    if (trimmed && trimmed !== name) void taskStore.renameBoard(token, boardId, trimmed);
    setEditing(false);
  };
  return (
    <input
      autoFocus
      aria-label="Board name"
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") save();
        else if (event.key === "Escape") setEditing(false);
      }}
      onBlur={save}
      className="h-8 min-w-0 rounded border border-hair bg-surface px-2 text-base font-semibold outline-none"
    />
  );
}

export interface BoardViewProps {
  token: string;
  boardId: string;
  roster: readonly Person[];
  currentUserId: string | null;
  onBack(): void;
}

export function BoardView({ token, boardId, roster, currentUserId, onBack }: BoardViewProps) {
  const board = useTasks((state) => state.boards[boardId]);
  const listIds = useTasks((state) => state.listIdsByBoard[boardId] ?? EMPTY);
  const boardLoading = useTasks((state) => state.boardLoading);
  const boardError = useTasks((state) => state.boardError);
  const [confirming, setConfirming] = useState(false);
  const [openCardId, setOpenCardId] = useState<string | null>(null);
  const openCardExists = useTasks((state) => (openCardId ? Boolean(state.cards[openCardId]) : false));
  const drag = useBoardDrag(token, boardId);
  const dragged = drag.active;
  const draggedCard = useTasks((state) => (dragged?.kind === "card" ? state.cards[dragged.id] : undefined));
  const draggedList = useTasks((state) => (dragged?.kind === "list" ? state.lists[dragged.id] : undefined));
  const openCard = useCallback((cardId: string) => setOpenCardId(cardId), []);

  // The details close when their card leaves the store.
  useEffect(() => {
    if (openCardId && !openCardExists) setOpenCardId(null);
  }, [openCardId, openCardExists]);

  if (!board) {
    if (boardError) {
      return (
        <div className="flex flex-col items-start gap-3 p-5 text-sm">
          <p className="text-danger">{boardError}</p>
          <Button variant="secondary" onClick={() => void taskStore.loadBoard(token, boardId)}>
            Retry
          </Button>
        </div>
      );
    }
    return <PlaceholderColumns />;
  }

  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex h-14 shrink-0 items-center gap-2 border-b border-hair px-3">
        <button type="button" aria-label="Back to boards" onClick={onBack} className="rounded p-1.5 text-ink-muted hover:bg-accent-soft">
          <ArrowLeft className="size-4" strokeWidth={1.75} />
        </button>
        <BoardName key={board.name} token={token} boardId={boardId} name={board.name} />
        <button type="button" aria-label="Delete board" onClick={() => setConfirming(true)} className="ml-auto rounded p-1.5 text-ink-muted hover:bg-accent-soft hover:text-danger">
          <Trash2 className="size-4" strokeWidth={1.75} />
        </button>
      </header>
      <MutationErrorBar />
      {boardLoading && listIds.length === 0 ? (
        <PlaceholderColumns />
      ) : (
        <DndContext
          sensors={drag.sensors}
          collisionDetection={drag.collisionDetection}
          measuring={measuring}
          onDragStart={drag.onDragStart}
          onDragOver={drag.onDragOver}
          onDragEnd={drag.onDragEnd}
          onDragCancel={drag.onDragCancel}
        >
          <div className="flex min-h-0 flex-1 items-start gap-3 overflow-x-auto p-5" data-board-id={boardId}>
            <SortableContext items={listIds} strategy={horizontalListSortingStrategy}>
              {listIds.map((listId) => (
                <ListColumn key={listId} token={token} listId={listId} roster={roster} suppressClick={drag.suppressClick} onOpenCard={openCard} />
              ))}
            </SortableContext>
            <AddList token={token} boardId={boardId} />
          </div>
          <DragOverlay>
            {draggedCard && <CardFace card={draggedCard} roster={roster} className="rotate-2 shadow-lg" />}
            {draggedList && (
              <div className="w-[272px] rounded-xl bg-surface-sunken px-3 py-2.5 text-sm font-semibold shadow-lg">
                {draggedList.name} <span className="font-normal text-ink-subtle">{taskStore.state.cardIdsByList[draggedList.id]?.length ?? 0}</span>
              </div>
            )}
          </DragOverlay>
        </DndContext>
      )}
      <ConfirmDialog
        open={confirming}
        onOpenChange={setConfirming}
        title="Delete this board?"
        text={`"${board.name}" and all of its lists and cards will be permanently deleted.`}
        onConfirm={() => {
          void taskStore.deleteBoard(token, boardId);
          onBack();
        }}
      />
      {openCardId && (
        <Suspense fallback={null}>
          <CardDetailsDialog token={token} cardId={openCardId} roster={roster} currentUserId={currentUserId} onClose={() => setOpenCardId(null)} />
        </Suspense>
      )}
    </div>
  );
}
