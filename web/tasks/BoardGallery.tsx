import { SquareKanban, Plus } from "lucide-react";
import { Button } from "../app/ui/Button";
import { MutationErrorBar } from "./MutationErrorBar";
import { formatShortDate } from "./roster";
import { taskStore } from "./taskStore";
import { useTasks } from "./useTasks";

export interface BoardGalleryProps {
  token: string;
  onOpenBoard(boardId: string): void;
  onNewBoard(): void;
}

function GalleryBody({ token, onOpenBoard, onNewBoard }: BoardGalleryProps) {
  const boardOrder = useTasks((state) => state.boardOrder);
  const boards = useTasks((state) => state.boards);
  const loaded = useTasks((state) => state.boardsLoaded);
  const loading = useTasks((state) => state.boardsLoading);
  const error = useTasks((state) => state.boardsError);
  const grid = "grid grid-cols-1 gap-4 sm:grid-cols-2 lg:grid-cols-3 xl:grid-cols-4";

  if (loading && !loaded) {
    return (
      <div className={grid} aria-busy="true">
        {Array.from({ length: 6 }, (_, i) => (
          <div key={i} className="h-28 animate-pulse rounded-xl bg-surface-sunken" />
        ))}
      </div>
    );
  }
  if (error) {
    return (
      <div className="flex flex-col items-start gap-3 text-sm">
        <p className="text-danger">{error}</p>
        <Button variant="secondary" onClick={() => void taskStore.loadBoards(token)}>
          Retry
        </Button>
      </div>
    );
  }
  if (boardOrder.length === 0) {
    return (
      <div className="mx-auto mt-16 flex max-w-sm flex-col items-center gap-3 text-center">
        <SquareKanban className="size-10 text-ink-subtle" strokeWidth={1.75} />
        <h2 className="text-base font-semibold">No boards yet</h2>
        <p className="text-sm text-ink-muted">Create a board to organize work into lists and cards, Trello-style.</p>
        <Button onClick={onNewBoard}>Create board</Button>
      </div>
    );
  }
  return (
    <ul className={grid}>
      {boardOrder.map((id) => {
        const board = boards[id];
        if (!board) return null;
        return (
          <li key={id}>
            <button
              type="button"
              onClick={() => onOpenBoard(id)}
              className="flex h-28 w-full flex-col justify-between rounded-xl border border-hair bg-surface p-4 text-left shadow-xs hover:border-hair-strong"
            >
              <span className="line-clamp-2 font-semibold">{board.name}</span>
              <span className="text-xs text-ink-muted">Created {formatShortDate(board.createdAt)}</span>
            </button>
          </li>
        );
      })}
      <li>
        <button
          type="button"
          onClick={onNewBoard}
          className="flex h-28 w-full items-center justify-center gap-2 rounded-xl border border-dashed border-hair-strong text-sm text-ink-muted hover:text-ink"
        >
          <Plus className="size-4" strokeWidth={1.75} /> New board
        </button>
      </li>
    </ul>
  );
}

/** The workspace's boards as tiles. */
export function BoardGallery(props: BoardGalleryProps) {
  const count = useTasks((state) => state.boardOrder.length);
  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex h-14 shrink-0 items-center gap-2 border-b border-hair px-5">
        <SquareKanban className="size-5" strokeWidth={1.75} />
        <h1 className="text-base font-semibold">Tasks</h1>
        {count > 0 && <span className="rounded-full bg-surface-sunken px-2 text-xs text-ink-muted">{count}</span>}
        <Button className="ml-auto h-8" onClick={props.onNewBoard}>
          <Plus className="size-4" strokeWidth={1.75} /> New board
        </Button>
      </header>
      <MutationErrorBar />
      <div className="min-h-0 flex-1 overflow-auto p-5">
        <GalleryBody {...props} />
      </div>
    </div>
  );
}
