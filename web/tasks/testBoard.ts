import type { TaskBoard, TaskCard, TaskList } from "./taskTypes";

// Small builders for the tasks tests.

export function board(id: string, createdAt = 1): TaskBoard {
  return { id, name: `Board ${id}`, createdBy: "u1", createdAt, updatedAt: createdAt };
}

export function list(id: string, boardId: string, position: number): TaskList {
  return { id, boardId, name: `List ${id}`, position, createdAt: 1, updatedAt: 1 };
}

export function card(id: string, listId: string, position: number, boardId = "b1"): TaskCard {
  return {
    id,
    boardId,
    listId,
    title: `Card ${id}`,
    description: null,
    assigneeId: null,
    dueDate: null,
    position,
    createdBy: "u1",
    createdAt: 1,
    updatedAt: 1,
  };
}
