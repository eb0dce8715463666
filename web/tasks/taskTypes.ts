import { z } from "zod";

// Records of the tasks endpoints and events; parsed where they enter so the
// store never holds a half-formed board, list or card.

const time = z.number();

export const boardSchema = z.object({
  id: z.string(),
  name: z.string(),
  createdBy: z.string().nullable().catch(""),
  createdAt: time,
  updatedAt: time,
});
export type TaskBoard = z.infer<typeof boardSchema>;

export const listSchema = z.object({
  id: z.string(),
  boardId: z.string(),
  name: z.string(),
  position: z.number(),
  createdAt: time,
  updatedAt: time,
});
export type TaskList = z.infer<typeof listSchema>;

export const cardSchema = z.object({
  id: z.string(),
  boardId: z.string(),
  listId: z.string(),
  title: z.string(),
  description: z.string().nullable().catch(null),
  assigneeId: z.string().nullable().catch(null),
  dueDate: z.number().nullable().catch(null),
  position: z.number(),
  createdBy: z.string().nullable().catch(""),
  createdAt: time,
  updatedAt: time,
});
export type TaskCard = z.infer<typeof cardSchema>;

export interface CardFields {
  title: string;
  description?: string | null;
  assigneeId?: string | null;
  dueDate?: number | null;
}

export type CardChanges = Partial<CardFields>;

/** The entity part of the task store: what snapshots copy and restore. */
export interface TaskEntities {
  boards: Record<string, TaskBoard>;
  boardOrder: string[];
  lists: Record<string, TaskList>;
  cards: Record<string, TaskCard>;
  listIdsByBoard: Record<string, string[]>;
  cardIdsByList: Record<string, string[]>;
}

export function emptyEntities(): TaskEntities {
  return { boards: {}, boardOrder: [], lists: {}, cards: {}, listIdsByBoard: {}, cardIdsByList: {} };
}
