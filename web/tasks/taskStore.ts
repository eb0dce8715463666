import { createStore, type StoreApi } from "zustand/vanilla";
import { failureMessage } from "../api/request";
import {
  putBoard,
  putCard,
  putList,
  removeBoard,
  removeCard,
  removeList,
  replaceBoard,
  replaceBoards,
  restoreBoard,
  restoreCard,
  restoreList,
} from "./entityUpdates";
import { positionAfterLast } from "./positions";
import { applyTaskEvent, readTaskEvent } from "./taskEvents";
import { tasksApi as defaultApi, isTasksApiError, type TasksApi } from "./tasksApi";
import { emptyEntities, type CardChanges, type CardFields, type TaskBoard, type TaskCard, type TaskEntities, type TaskList } from "./taskTypes";

export const FALLBACK_ERROR = "Something went wrong";

export interface TaskState extends TaskEntities {
  boardsLoaded: boolean;
  boardsLoading: boolean;
  boardsError: string | null;
  boardLoading: boolean;
  boardError: string | null;
  mutationError: string | null;
  currentUserId: string | null;
}

function initialState(currentUserId: string | null): TaskState {
  return {
    ...emptyEntities(),
    boardsLoaded: false,
    boardsLoading: false,
    boardsError: null,
    boardLoading: false,
    boardError: null,
    mutationError: null,
    currentUserId,
  };
}

function entitiesOf(state: TaskState): TaskEntities {
  const { boards, boardOrder, lists, cards, listIdsByBoard, cardIdsByList } = state;
  return { boards, boardOrder, lists, cards, listIdsByBoard, cardIdsByList };
}

function errorText(error: unknown): string {
  return failureMessage(error, FALLBACK_ERROR);
}

function isNotFound(error: unknown): boolean {
  return isTasksApiError(error) && error.status === 404;
}

export interface TaskStoreOptions {
  api?: TasksApi;
  now?: () => number;
}

type Listener<T> = (value: T) => void;

/**
 * Boards, lists and cards of the workspace with optimistic changes. Answers
 * are applied to the state current at their arrival; a failed change puts
 * back only the entities it touched, so changes made meanwhile (by the user
 * or by others' events) survive. Answers for a session that was reset since,
 * and superseded loads, are dropped.
 */
export class TaskStore {
  readonly store: StoreApi<TaskState>;
  private readonly api: TasksApi;
  private readonly now: () => number;
  private generation = 0;
  private tempCounter = 0;
  private boardsRequest = 0;
  private boardRequest = 0;
  private latestBoardLoad: { boardId: string; settled: Promise<boolean> } | null = null;
  private readonly reconnectListeners = new Set<() => void>();
  private readonly detailsListeners = new Set<Listener<{ cardId: string; boardId: string | null }>>();

  constructor(options: TaskStoreOptions = {}) {
    this.api = options.api ?? defaultApi;
    this.now = options.now ?? Date.now;
    this.store = createStore<TaskState>(() => initialState(null));
  }

  get state(): TaskState {
    return this.store.getState();
  }

  private set(change: Partial<TaskState>): void {
    this.store.setState(change);
  }

  private setEntities(update: (entities: TaskEntities) => TaskEntities): void {
    this.store.setState(update(entitiesOf(this.state)));
  }

  private tempId(kind: "board" | "list" | "card"): string {
    this.tempCounter += 1;
    return `temp-${kind}-${this.tempCounter}`;
  }

  /** Runs `request`; its outcome is handed on only while the session it began in is current. */
  private async guarded<T>(request: () => Promise<T>): Promise<{ ok: true; value: T } | { ok: false; error: unknown } | null> {
    const generation = this.generation;
    try {
      const value = await request();
      return generation === this.generation ? { ok: true, value } : null;
    } catch (error) {
      return generation === this.generation ? { ok: false, error } : null;
    }
  }

  private fail(error: unknown): void {
    this.set({ mutationError: errorText(error) });
  }

  async loadBoards(token: string): Promise<void> {
    const request = ++this.boardsRequest;
    this.set({ boardsLoading: true, boardsError: null });
    const outcome = await this.guarded(() => this.api.listBoards(token));
    if (!outcome || request !== this.boardsRequest) return;
    if (outcome.ok) {
      this.setEntities((s) => replaceBoards(s, outcome.value));
      this.set({ boardsLoading: false, boardsLoaded: true });
    } else {
      this.set({ boardsLoading: false, boardsError: errorText(outcome.error) });
    }
  }

  /**
   * Resolves true once the board's state has been settled by this load or by a newer
   * load of the same board that overtook it (a focus or reconnect reload, a refetch
   * after a move); false when a load of another board or a reset overtook it.
   */
  loadBoard(token: string, boardId: string): Promise<boolean> {
    const request = ++this.boardRequest;
    const settled = this.runBoardLoad(token, boardId, request);
    this.latestBoardLoad = { boardId, settled };
    return settled;
  }

  private async runBoardLoad(token: string, boardId: string, request: number): Promise<boolean> {
    this.set({ boardLoading: true, boardError: null });
    const outcome = await this.guarded(() => this.api.loadBoard(token, boardId));
    if (!outcome) return false;
    if (request !== this.boardRequest) {
      // Answering "not settled" here would leave a board deleted later on screen as a
      // placeholder for good: whoever waits on this load waits on the newer one instead.
      const newer = this.latestBoardLoad;
      return newer && newer.boardId === boardId ? newer.settled : false;
    }
    if (outcome.ok) {
      const { board, lists, cards } = outcome.value;
      this.setEntities((s) => replaceBoard(s, board, lists, cards));
      this.set({ boardLoading: false });
    } else if (isNotFound(outcome.error)) {
      this.setEntities((s) => removeBoard(s, boardId));
      this.set({ boardLoading: false });
    } else {
      this.set({ boardLoading: false, boardError: errorText(outcome.error) });
    }
    return true;
  }

  async createBoard(token: string, name: string): Promise<TaskBoard | null> {
    const now = this.now();
    const temp: TaskBoard = { id: this.tempId("board"), name, createdBy: this.state.currentUserId ?? "", createdAt: now, updatedAt: now };
    this.setEntities((s) => putBoard(s, temp));
    const outcome = await this.guarded(() => this.api.createBoard(token, name));
    if (!outcome) return null;
    this.setEntities((s) => removeBoard(s, temp.id));
    if (!outcome.ok) {
      this.fail(outcome.error);
      return null;
    }
    this.setEntities((s) => putBoard(s, outcome.value));
    return outcome.value;
  }

  async renameBoard(token: string, boardId: string, name: string): Promise<void> {
    const board = this.state.boards[boardId];
    if (!board) return;
    const snapshot = this.captureEntitiesSnapshot();
    this.setEntities((s) => putBoard(s, { ...board, name, updatedAt: this.now() }));
    const outcome = await this.guarded(() => this.api.renameBoard(token, boardId, name));
    if (!outcome) return;
    if (outcome.ok) {
      if (this.state.boards[boardId]) this.setEntities((s) => putBoard(s, outcome.value));
    } else {
      if (this.state.boards[boardId]) this.setEntities((s) => restoreBoard(s, snapshot, boardId));
      this.fail(outcome.error);
    }
  }

  async deleteBoard(token: string, boardId: string): Promise<void> {
    if (!this.state.boards[boardId]) return;
    const snapshot = this.captureEntitiesSnapshot();
    this.setEntities((s) => removeBoard(s, boardId));
    const outcome = await this.guarded(() => this.api.deleteBoard(token, boardId));
    if (!outcome || outcome.ok || isNotFound(outcome.error)) return;
    this.setEntities((s) => restoreBoard(s, snapshot, boardId));
    this.fail(outcome.error);
  }

  async createList(token: string, boardId: string, name: string): Promise<boolean> {
    const now = this.now();
    const positions = (this.state.listIdsByBoard[boardId] ?? []).flatMap((id) => this.state.lists[id]?.position ?? []);
    const temp: TaskList = { id: this.tempId("list"), boardId, name, position: positionAfterLast(positions), createdAt: now, updatedAt: now };
    this.setEntities((s) => putList(s, temp));
    const outcome = await this.guarded(() => this.api.createList(token, boardId, name));
    if (!outcome) return false;
    this.setEntities((s) => removeList(s, temp.id));
    if (!outcome.ok) {
      this.fail(outcome.error);
      return false;
    }
    this.setEntities((s) => putList(s, outcome.value));
    return true;
  }

  async renameList(token: string, listId: string, name: string): Promise<void> {
    const list = this.state.lists[listId];
    if (!list) return;
    const snapshot = this.captureEntitiesSnapshot();
    this.setEntities((s) => putList(s, { ...list, name, updatedAt: this.now() }));
    const outcome = await this.guarded(() => this.api.updateList(token, listId, { name }));
    if (!outcome) return;
    if (outcome.ok) {
      if (this.state.lists[listId]) this.setEntities((s) => putList(s, outcome.value));
    } else {
      if (this.state.lists[listId]) this.setEntities((s) => restoreList(s, snapshot, listId));
      this.fail(outcome.error);
    }
  }

  async moveList(token: string, listId: string, position: number, snapshot?: TaskEntities): Promise<void> {
    const list = this.state.lists[listId];
    if (!list) return;
    const rollback = snapshot ?? this.captureEntitiesSnapshot();
    this.setEntities((s) => putList(s, { ...list, position, updatedAt: this.now() }));
    const outcome = await this.guarded(() => this.api.updateList(token, listId, { position }));
    if (!outcome) return;
    if (outcome.ok) {
      if (this.state.lists[listId]) this.setEntities((s) => putList(s, outcome.value));
      // The service numbered the board's lists again: fetch the new numbers.
      if (outcome.value.position !== position) void this.loadBoard(token, list.boardId);
      return;
    }
    if (this.state.lists[listId]) this.setEntities((s) => restoreList(s, rollback, listId));
    this.fail(outcome.error);
    if (isNotFound(outcome.error)) void this.loadBoard(token, list.boardId);
  }

  async deleteList(token: string, listId: string): Promise<void> {
    if (!this.state.lists[listId]) return;
    const snapshot = this.captureEntitiesSnapshot();
    this.setEntities((s) => removeList(s, listId));
    const outcome = await this.guarded(() => this.api.deleteList(token, listId));
    if (!outcome || outcome.ok || isNotFound(outcome.error)) return;
    this.setEntities((s) => restoreList(s, snapshot, listId));
    this.fail(outcome.error);
  }

  async createCard(token: string, listId: string, fields: CardFields): Promise<boolean> {
    const list = this.state.lists[listId];
    if (!list) return false;
    const now = this.now();
    const positions = (this.state.cardIdsByList[listId] ?? []).flatMap((id) => this.state.cards[id]?.position ?? []);
    const temp: TaskCard = {
      id: this.tempId("card"),
      boardId: list.boardId,
      listId,
      title: fields.title,
      description: fields.description ?? null,
      assigneeId: fields.assigneeId ?? null,
      dueDate: fields.dueDate ?? null,
      position: positionAfterLast(positions),
      createdBy: this.state.currentUserId ?? "",
      createdAt: now,
      updatedAt: now,
    };
    this.setEntities((s) => putCard(s, temp));
    const outcome = await this.guarded(() => this.api.createCard(token, listId, fields));
    if (!outcome) return false;
    this.setEntities((s) => removeCard(s, temp.id));
    if (!outcome.ok) {
      this.fail(outcome.error);
      return false;
    }
    this.setEntities((s) => putCard(s, outcome.value));
    return true;
  }

  /** True when the service took the change; on failure the card is put back and the error shown. */
  async updateCard(token: string, cardId: string, changes: CardChanges): Promise<boolean> {
    const card = this.state.cards[cardId];
    if (!card) return false;
    const snapshot = this.captureEntitiesSnapshot();
    const local: TaskCard = { ...card, updatedAt: this.now() };
    if (changes.title !== undefined) local.title = changes.title;
    if ("description" in changes) local.description = changes.description || null;
    if ("assigneeId" in changes) local.assigneeId = changes.assigneeId || null;
    if ("dueDate" in changes) local.dueDate = changes.dueDate ?? null;
    this.setEntities((s) => putCard(s, local));
    const outcome = await this.guarded(() => this.api.updateCard(token, cardId, changes));
    if (!outcome) return false;
    if (outcome.ok) {
      if (this.state.cards[cardId]) this.setEntities((s) => putCard(s, outcome.value));
      return true;
    }
    if (this.state.cards[cardId]) this.setEntities((s) => restoreCard(s, snapshot, cardId));
    this.fail(outcome.error);
    return false;
  }

  async moveCard(token: string, cardId: string, toListId: string, position: number, snapshot?: TaskEntities): Promise<void> {
    const card = this.state.cards[cardId];
    if (!card) return;
    const rollback = snapshot ?? this.captureEntitiesSnapshot();
    this.setEntities((s) => putCard(s, { ...card, listId: toListId, position, updatedAt: this.now() }));
    const outcome = await this.guarded(() => this.api.moveCard(token, cardId, toListId, position));
    if (!outcome) return;
    if (outcome.ok) {
      if (this.state.cards[cardId]) this.setEntities((s) => putCard(s, outcome.value));
      // The service numbered the list again: fetch the siblings' new positions.
      if (outcome.value.position !== position) void this.loadBoard(token, card.boardId);
      return;
    }
    if (this.state.cards[cardId]) this.setEntities((s) => restoreCard(s, rollback, cardId));
    this.fail(outcome.error);
    if (isNotFound(outcome.error)) void this.loadBoard(token, card.boardId);
  }

  async deleteCard(token: string, cardId: string): Promise<void> {
    if (!this.state.cards[cardId]) return;
    const snapshot = this.captureEntitiesSnapshot();
    this.setEntities((s) => removeCard(s, cardId));
    const outcome = await this.guarded(() => this.api.deleteCard(token, cardId));
    if (!outcome || outcome.ok || isNotFound(outcome.error)) return;
    this.setEntities((s) => restoreCard(s, snapshot, cardId));
    this.fail(outcome.error);
  }

  /** Shows a dragged card in another place; nothing is sent. */
  moveCardLocal(cardId: string, listId: string, position: number): void {
    const card = this.state.cards[cardId];
    if (!card || (card.listId === listId && card.position === position)) return;
    this.setEntities((s) => putCard(s, { ...card, listId, position }));
  }

  captureEntitiesSnapshot(): TaskEntities {
    return entitiesOf(this.state);
  }

  restoreEntitiesSnapshot(snapshot: TaskEntities): void {
    this.store.setState({ ...snapshot });
  }

  /** Puts one dragged card or list back as `snapshot` had it, leaving everything else as it is now. */
  restoreDragged(snapshot: TaskEntities, kind: "card" | "list", id: string): void {
    if (kind === "card" && this.state.cards[id]) this.setEntities((s) => restoreCard(s, snapshot, id));
    if (kind === "list" && this.state.lists[id]) this.setEntities((s) => restoreList(s, snapshot, id));
  }

  applyServerEvent(raw: { type: string; [key: string]: unknown }): void {
    const event = readTaskEvent(raw, this.state.currentUserId);
    if (!event) return;
    if (event.kind === "details-updated") {
      for (const listener of [...this.detailsListeners]) listener({ cardId: event.cardId, boardId: event.boardId });
      return;
    }
    this.setEntities((s) => applyTaskEvent(s, event));
  }

  setCurrentUserId(userId: string | null): void {
    this.set({ currentUserId: userId });
  }

  clearMutationError(): void {
    this.set({ mutationError: null });
  }

  reset(): void {
    this.generation += 1;
    this.boardsRequest += 1;
    this.boardRequest += 1;
    this.latestBoardLoad = null;
    this.store.setState(initialState(this.state.currentUserId));
  }

  onReconnect(listener: () => void): () => void {
    this.reconnectListeners.add(listener);
    return () => this.reconnectListeners.delete(listener);
  }

  notifyReconnect(): void {
    for (const listener of [...this.reconnectListeners]) listener();
  }

  onCardDetailsUpdated(listener: Listener<{ cardId: string; boardId: string | null }>): () => void {
    this.detailsListeners.add(listener);
    return () => this.detailsListeners.delete(listener);
  }
}

/** The interface's one task store. */
export const taskStore = new TaskStore();
