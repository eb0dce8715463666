import { z } from "zod";
import { putBoard, putCard, putList, removeBoard, removeCard, removeList } from "./entityUpdates";
import { boardSchema, cardSchema, listSchema, type TaskEntities } from "./taskTypes";

/** What a realtime "task-" event asks of the store, checked where it enters. */
export type TaskEvent =
  | { kind: "put-board"; board: z.infer<typeof boardSchema> }
  | { kind: "remove-board"; boardId: string }
  | { kind: "put-list"; list: z.infer<typeof listSchema> }
  | { kind: "remove-list"; listId: string }
  | { kind: "put-card"; card: z.infer<typeof cardSchema> }
  | { kind: "remove-card"; cardId: string }
  | { kind: "details-updated"; cardId: string; boardId: string | null };

const withActor = { actorId: z.string().nullable().optional() };

const eventSchemas = {
  "task-board-created": z.object({ ...withActor, board: boardSchema }),
  "task-board-updated": z.object({ ...withActor, board: boardSchema }),
  "task-board-deleted": z.object({ ...withActor, boardId: z.string() }),
  "task-list-created": z.object({ ...withActor, list: listSchema }),
  "task-list-updated": z.object({ ...withActor, list: listSchema }),
  "task-list-deleted": z.object({ ...withActor, listId: z.string() }),
  "task-card-created": z.object({ ...withActor, card: cardSchema }),
  "task-card-updated": z.object({ ...withActor, card: cardSchema }),
  "task-card-moved": z.object({ ...withActor, card: cardSchema }),
  "task-card-deleted": z.object({ ...withActor, cardId: z.string() }),
  "task-card-details-updated": z.object({ ...withActor, cardId: z.string(), boardId: z.string().nullable().optional() }),
} as const;

type KnownType = keyof typeof eventSchemas;

function isKnownType(type: string): type is KnownType {
  return Object.hasOwn(eventSchemas, type);
}

/**
 * The event as a store action, or null when it changes nothing here: the
 * user's own change (its answer already did the work), an unknown "task-"
 * type, or a record that does not parse.
 */
export function readTaskEvent(raw: { type: string; [key: string]: unknown }, currentUserId: string | null): TaskEvent | null {
  if (!isKnownType(raw.type)) return null;
  if (currentUserId !== null && raw.actorId === currentUserId) return null;
  const parsed = eventSchemas[raw.type].safeParse(raw);
  if (!parsed.success) {
    console.warn("[TaskStore] Ignoring malformed event", raw.type);
    return null;
  }
  const data: Record<string, unknown> = parsed.data;
  switch (raw.type) {
    case "task-board-created":
    case "task-board-updated":
      return { kind: "put-board", board: boardSchema.parse(data.board) };
    case "task-board-deleted":
      return { kind: "remove-board", boardId: String(data.boardId) };
    case "task-list-created":
    case "task-list-updated":
      return { kind: "put-list", list: listSchema.parse(data.list) };
    case "task-list-deleted":
      return { kind: "remove-list", listId: String(data.listId) };
    case "task-card-created":
    case "task-card-updated":
    case "task-card-moved":
      return { kind: "put-card", card: cardSchema.parse(data.card) };
    case "task-card-deleted":
      return { kind: "remove-card", cardId: String(data.cardId) };
    case "task-card-details-updated":
      return { kind: "details-updated", cardId: String(data.cardId), boardId: typeof data.boardId === "string" ? data.boardId : null };
  }
}

/** The entity change of an event (details events change no entity). */
export function applyTaskEvent(state: TaskEntities, event: TaskEvent): TaskEntities {
  switch (event.kind) {
    case "put-board":
      return putBoard(state, event.board);
    case "remove-board":
      return removeBoard(state, event.boardId);
    case "put-list":
      return putList(state, event.list);
    case "remove-list":
      return removeList(state, event.listId);
    case "put-card":
      return putCard(state, event.card);
    case "remove-card":
      return removeCard(state, event.cardId);
    case "details-updated":
      return state;
  }
}
