import { useEffect, useMemo, useState } from "react";
import { getStoredToken } from "../api/session/storage";
import { useStore } from "zustand";
import { workspaceStore } from "../app/workspace/workspaceStore";
import { BoardGallery } from "./BoardGallery";
import { BoardView } from "./BoardView";
import { CreateBoardDialog } from "./CreateBoardDialog";
import { buildRoster, type Person } from "./roster";
import { taskStore } from "./taskStore";
import { useTasks } from "./useTasks";

export interface TasksViewProps {
  boardId: string | null;
  currentUserId: string | null;
  onSelectBoard(boardId: string | null): void;
}

/** The tasks view: the board gallery, or the selected board. */
export default function TasksView({ boardId, currentUserId, onSelectBoard }: TasksViewProps) {
  const token = getStoredToken() ?? "";
  const members = useStore(workspaceStore, (state) => state.members);
  const currentUser = useStore(workspaceStore, (state) => state.currentUser);
  const boardInStore = useTasks((state) => (boardId ? Boolean(state.boards[boardId]) : false));
  const [attempted, setAttempted] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    if (currentUserId) taskStore.setCurrentUserId(currentUserId);
  }, [currentUserId]);

  useEffect(() => {
    if (token) void taskStore.loadBoards(token);
  }, [token]);

  useEffect(() => {
    setAttempted(null);
    if (!token || !boardId) return;
    let current = true;
    void taskStore.loadBoard(token, boardId).then((settled) => {
      if (current && settled) setAttempted(boardId);
    });
    return () => {
      current = false;
    };
  }, [token, boardId]);

  // Coming back to the window or to the network: read everything again.
  useEffect(() => {
    if (!token) return;
    const reload = () => {
      void taskStore.loadBoards(token);
      if (boardId) void taskStore.loadBoard(token, boardId);
    };
    window.addEventListener("focus", reload);
    const stop = taskStore.onReconnect(reload);
    return () => {
      window.removeEventListener("focus", reload);
      stop();
    };
  }, [token, boardId]);

  // A board that is gone (deleted here, by someone else, or never there) sends the user back.
  useEffect(() => {
    if (boardId && attempted === boardId && !boardInStore) onSelectBoard(null);
  }, [boardId, attempted, boardInStore, onSelectBoard]);

  const roster = useMemo(
    () => buildRoster(members as Person[], currentUser?.id ? { ...currentUser, id: currentUser.id } : null),
    [members, currentUser],
  );

  return (
    <>
      {boardId ? (
        <BoardView token={token} boardId={boardId} roster={roster} currentUserId={currentUserId} onBack={() => onSelectBoard(null)} />
      ) : (
        <BoardGallery token={token} onOpenBoard={onSelectBoard} onNewBoard={() => setCreating(true)} />
      )}
      <CreateBoardDialog open={creating} token={token} onOpenChange={setCreating} onCreated={onSelectBoard} />
    </>
  );
}
