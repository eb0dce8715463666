import { z } from "zod";
import { buildChatApiUrl } from "../api/buildUrl";
import { detailsSchema, type CardDetails } from "./detailsTypes";
import { boardSchema, cardSchema, listSchema, type CardChanges, type CardFields, type TaskBoard, type TaskCard, type TaskList } from "./taskTypes";

/** A failed tasks request: the service's `error` text, else "Request failed ({status})". */
export class TasksApiError extends Error {
  override readonly name = "TasksApiError";
  readonly status: number;

  constructor(message: string, status: number) {
    super(message);
    this.status = status;
  }
}

export function isTasksApiError(value: unknown): value is TasksApiError {
  return value instanceof TasksApiError;
}

type Method = "GET" | "POST" | "PATCH" | "DELETE";

let unauthorizedHandler: (() => void) | null = null;

/** What a 401 answer does (the session ends); set once by the wiring. */
export function setTasksUnauthorizedHandler(handler: (() => void) | null): void {
  unauthorizedHandler = handler;
}

/** For requests outside this module (uploads for a card) that met a 401. */
export function reportTasksUnauthorized(): void {
  unauthorizedHandler?.();
}

async function errorOf(response: Response): Promise<TasksApiError> {
  let text: string | null = null;
  try {
    const payload: unknown = await response.json();
    if (typeof payload === "object" && payload !== null && "error" in payload && typeof payload.error === "string") text = payload.error;
  } catch {
    // No JSON body: the status says it all.
  }
  return new TasksApiError(text ?? `Request failed (${response.status})`, response.status);
}

/** The one request of the tasks endpoints: JSON in, JSON out, 204 without a body. */
export async function tasksRequest(token: string, method: Method, path: string[], body?: unknown): Promise<unknown> {
  const headers: Record<string, string> = { Authorization: `Bearer ${token}` };
  const init: RequestInit = { method, headers };
  if (body !== undefined) {
    headers["Content-Type"] = "application/json";
    init.body = JSON.stringify(body);
  }
  const response = await fetch(buildChatApiUrl(...path), init);
  if (!response.ok) {
    if (response.status === 401) unauthorizedHandler?.();
    throw await errorOf(response);
  }
  if (response.status === 204) return null;
  return (await response.json()) as unknown;
}

const boardAnswer = z.object({ board: boardSchema });
const listAnswer = z.object({ list: listSchema });
const cardAnswer = z.object({ card: cardSchema });
const detailsAnswer = z.object({ details: detailsSchema });
const loadedBoard = z.object({ board: boardSchema, lists: z.array(listSchema), cards: z.array(cardSchema) });

export interface LoadedBoard {
  board: TaskBoard;
  lists: TaskList[];
  cards: TaskCard[];
}

export type LabelChoice = { labelId: string } | { name: string; color: string };

const details = async (answer: Promise<unknown>): Promise<CardDetails> => detailsAnswer.parse(await answer).details;

export const tasksApi = {
  listBoards: async (token: string): Promise<TaskBoard[]> =>
    z.object({ boards: z.array(boardSchema) }).parse(await tasksRequest(token, "GET", ["task-boards"])).boards,
  createBoard: async (token: string, name: string): Promise<TaskBoard> =>
    boardAnswer.parse(await tasksRequest(token, "POST", ["task-boards"], { name })).board,
  loadBoard: async (token: string, boardId: string): Promise<LoadedBoard> => loadedBoard.parse(await tasksRequest(token, "GET", ["task-boards", boardId])),
  renameBoard: async (token: string, boardId: string, name: string): Promise<TaskBoard> =>
    boardAnswer.parse(await tasksRequest(token, "PATCH", ["task-boards", boardId], { name })).board,
  deleteBoard: async (token: string, boardId: string): Promise<void> => {
    await tasksRequest(token, "DELETE", ["task-boards", boardId]);
  },
  createList: async (token: string, boardId: string, name: string): Promise<TaskList> =>
    listAnswer.parse(await tasksRequest(token, "POST", ["task-boards", boardId, "lists"], { name })).list,
  updateList: async (token: string, listId: string, change: { name: string } | { position: number }): Promise<TaskList> =>
    listAnswer.parse(await tasksRequest(token, "PATCH", ["task-lists", listId], change)).list,
  deleteList: async (token: string, listId: string): Promise<void> => {
    await tasksRequest(token, "DELETE", ["task-lists", listId]);
  },
  createCard: async (token: string, listId: string, fields: CardFields): Promise<TaskCard> =>
    cardAnswer.parse(await tasksRequest(token, "POST", ["task-lists", listId, "cards"], fields)).card,
  updateCard: async (token: string, cardId: string, changes: CardChanges): Promise<TaskCard> =>
    cardAnswer.parse(await tasksRequest(token, "PATCH", ["task-cards", cardId], changes)).card,
  moveCard: async (token: string, cardId: string, toListId: string, position: number): Promise<TaskCard> =>
    cardAnswer.parse(await tasksRequest(token, "POST", ["task-cards", cardId, "move"], { toListId, position })).card,
  deleteCard: async (token: string, cardId: string): Promise<void> => {
    await tasksRequest(token, "DELETE", ["task-cards", cardId]);
  },
  cardDetails: (token: string, cardId: string) => details(tasksRequest(token, "GET", ["task-cards", cardId, "details"])),
  addLabel: (token: string, cardId: string, choice: LabelChoice) => details(tasksRequest(token, "POST", ["task-cards", cardId, "labels"], choice)),
  removeLabel: (token: string, cardId: string, labelId: string) => details(tasksRequest(token, "DELETE", ["task-cards", cardId, "labels", labelId])),
  addChecklist: (token: string, cardId: string, title: string) => details(tasksRequest(token, "POST", ["task-cards", cardId, "checklists"], { title })),
  renameChecklist: (token: string, checklistId: string, title: string) => details(tasksRequest(token, "PATCH", ["task-checklists", checklistId], { title })),
  deleteChecklist: (token: string, checklistId: string) => details(tasksRequest(token, "DELETE", ["task-checklists", checklistId])),
  addChecklistItem: (token: string, checklistId: string, text: string) =>
    details(tasksRequest(token, "POST", ["task-checklists", checklistId, "items"], { text })),
  changeChecklistItem: (token: string, itemId: string, change: { checked: boolean } | { text: string }) =>
    details(tasksRequest(token, "PATCH", ["task-checklist-items", itemId], change)),
  deleteChecklistItem: (token: string, itemId: string) => details(tasksRequest(token, "DELETE", ["task-checklist-items", itemId])),
  attachFile: (token: string, cardId: string, attachmentId: string) =>
    details(tasksRequest(token, "POST", ["task-cards", cardId, "attachments"], { attachmentId })),
  removeAttachment: (token: string, cardId: string, attachmentId: string) =>
    details(tasksRequest(token, "DELETE", ["task-cards", cardId, "attachments", attachmentId])),
  addComment: (token: string, cardId: string, body: string) => details(tasksRequest(token, "POST", ["task-cards", cardId, "comments"], { body })),
  deleteComment: (token: string, commentId: string) => details(tasksRequest(token, "DELETE", ["task-card-comments", commentId])),
};

export type TasksApi = typeof tasksApi;
