import { describe, expect, it, vi } from "vitest";
import { TasksApiError, type TasksApi } from "./tasksApi";
import { TaskStore } from "./taskStore";
import { board, card, list } from "./testBoard";

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

function fakeApi(overrides: Partial<TasksApi>): TasksApi {
  const missing = () => Promise.reject(new Error("not expected in this test"));
  return new Proxy(overrides, { get: (target, key: string) => target[key as keyof TasksApi] ?? missing }) as TasksApi;
}

const loaded = { board: board("b1"), lists: [list("l1", "b1", 1024), list("l2", "b1", 2048)], cards: [card("c1", "l1", 1024), card("c2", "l1", 2048)] };

async function storeWithBoard(api: Partial<TasksApi>) {
  const store = new TaskStore({ api: fakeApi({ loadBoard: vi.fn(async () => loaded), ...api }), now: () => 100 });
  store.setCurrentUserId("me");
  await store.loadBoard("t", "b1");
  return store;
}

describe("TaskStore", () => {
  it("a failed creation removes only its own temporary card", async () => {
    const first = deferred<never>();
    const createCard = vi.fn().mockReturnValueOnce(first.promise).mockResolvedValueOnce(card("c9", "l2", 1024));
    const store = await storeWithBoard({ createCard });
    const failing = store.createCard("t", "l1", { title: "will fail" });
    expect(store.state.cardIdsByList.l1).toEqual(["c1", "c2", "temp-card-1"]);
    expect(store.state.cards["temp-card-1"]?.position).toBe(3072);
    await store.createCard("t", "l2", { title: "works" });
    first.reject(new TasksApiError("Card title is too long", 400));
    expect(await failing).toBe(false);
    expect(store.state.cardIdsByList).toEqual({ l1: ["c1", "c2"], l2: ["c9"] });
    expect(store.state.mutationError).toBe("Card title is too long");
  });

  it("a failed rename after a successful delete keeps the card gone", async () => {
    const rename = deferred<never>();
    const store = await storeWithBoard({ updateCard: vi.fn(() => rename.promise), deleteCard: vi.fn(async () => undefined) });
    const renaming = store.updateCard("t", "c1", { title: "New" });
    await store.deleteCard("t", "c1");
    rename.reject(new Error(""));
    expect(await renaming).toBe(false);
    expect(store.state.cards.c1).toBeUndefined();
    expect(store.state.cardIdsByList.l1).toEqual(["c2"]);
    expect(store.state.mutationError).toBe("Something went wrong");
  });

  it("a failed change leaves others' events alone and puts back only its own card", async () => {
    const rename = deferred<never>();
    const store = await storeWithBoard({ updateCard: vi.fn(() => rename.promise) });
    const renaming = store.updateCard("t", "c1", { title: "Mine" });
    store.applyServerEvent({ type: "task-card-updated", actorId: "other", card: { ...card("c2", "l1", 2048), title: "Theirs" } });
    rename.reject(new TasksApiError("nope", 500));
    await renaming;
    expect(store.state.cards.c1?.title).toBe("Card c1");
    expect(store.state.cards.c2?.title).toBe("Theirs");
  });

  it("events: others' changes apply, own and unknown ones change nothing", async () => {
    const store = await storeWithBoard({});
    const before = store.state;
    store.applyServerEvent({ type: "task-card-moved", actorId: "me", card: card("c1", "l2", 1024) });
    store.applyServerEvent({ type: "task-card-archived", actorId: "other", cardId: "c1" });
    store.applyServerEvent({ type: "task-card-moved", actorId: "other", card: { id: "c1" } });
    expect(store.state).toBe(before);
    store.applyServerEvent({ type: "task-card-moved", actorId: "other", card: card("c1", "l2", 1024) });
    expect(store.state.cardIdsByList).toEqual({ l1: ["c2"], l2: ["c1"] });
    store.applyServerEvent({ type: "task-board-deleted", actorId: "other", boardId: "b1" });
    expect(store.state).toMatchObject({ boards: {}, lists: {}, cards: {}, cardIdsByList: {}, listIdsByBoard: {} });
  });

  it("passes others' details events to the card-details listeners", async () => {
    const store = await storeWithBoard({});
    const heard = vi.fn();
    const stop = store.onCardDetailsUpdated(heard);
    store.applyServerEvent({ type: "task-card-details-updated", actorId: "other", cardId: "c1", boardId: "b1" });
    store.applyServerEvent({ type: "task-card-details-updated", actorId: "me", cardId: "c1", boardId: "b1" });
    stop();
    store.applyServerEvent({ type: "task-card-details-updated", actorId: "other", cardId: "c1", boardId: "b1" });
    expect(heard).toHaveBeenCalledTimes(1);
    expect(heard).toHaveBeenCalledWith({ cardId: "c1", boardId: "b1" });
  });

  it("a move that meets 404 goes back to where the drag began and reloads the board", async () => {
    const loadBoard = vi.fn(async () => loaded);
    const store = await storeWithBoard({ loadBoard, moveCard: vi.fn(async () => Promise.reject(new TasksApiError("Card not found", 404))) });
    const snapshot = store.captureEntitiesSnapshot();
    store.moveCardLocal("c1", "l2", 1024);
    expect(store.state.cardIdsByList.l2).toEqual(["c1"]);
    await store.moveCard("t", "c1", "l2", 1024, snapshot);
    expect(store.state.cardIdsByList).toEqual({ l1: ["c1", "c2"], l2: [] });
    expect(store.state.mutationError).toBe("Card not found");
    expect(loadBoard).toHaveBeenCalledTimes(2);
  });

  it("reloads the board when the service numbered the list again", async () => {
    const loadBoard = vi.fn(async () => loaded);
    const store = await storeWithBoard({ loadBoard, moveCard: vi.fn(async () => card("c2", "l1", 1024)) });
    // An answer with the sent position needs no reload; one numbered again does.
    await store.moveCard("t", "c2", "l1", 1024);
    expect(loadBoard).toHaveBeenCalledTimes(1);
    const renumbering = await storeWithBoard({ loadBoard, moveCard: vi.fn(async () => card("c2", "l1", 2048)) });
    loadBoard.mockClear();
    await renumbering.moveCard("t", "c2", "l1", 1024);
    expect(loadBoard).toHaveBeenCalledTimes(1);
  });

  it("drops answers that arrive after a reset", async () => {
    const boards = deferred<ReturnType<typeof board>[]>();
    const store = new TaskStore({ api: fakeApi({ listBoards: vi.fn(() => boards.promise) }) });
    const loading = store.loadBoards("old-token");
    store.reset();
    boards.resolve([board("old")]);
    await loading;
    expect(store.state.boardOrder).toEqual([]);
    expect(store.state.boardsLoaded).toBe(false);
  });

  it("of overlapping board-list loads only the newest applies", async () => {
    const first = deferred<ReturnType<typeof board>[]>();
    const second = deferred<ReturnType<typeof board>[]>();
    const listBoards = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(second.promise);
    const store = new TaskStore({ api: fakeApi({ listBoards }) });
    const a = store.loadBoards("t");
    const b = store.loadBoards("t");
    second.resolve([board("new", 2), board("older", 1)]);
    await b;
    first.resolve([board("stale")]);
    await a;
    expect(store.state.boardOrder).toEqual(["older", "new"]);
  });

  it("a board load overtaken by a reload of the same board settles only with the reload", async () => {
    type Loaded = typeof loaded;
    const first = deferred<Loaded>();
    const reload = deferred<Loaded>();
    const loadBoard = vi.fn().mockReturnValueOnce(first.promise).mockReturnValueOnce(reload.promise);
    const store = new TaskStore({ api: fakeApi({ loadBoard }) });
    let settled: boolean | null = null;
    void store.loadBoard("t", "b1").then((value) => (settled = value));
    const reloading = store.loadBoard("t", "b1");
    first.resolve(loaded);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(settled).toBeNull();
    expect(store.state.boards.b1).toBeUndefined();
    reload.reject(new TasksApiError("Board not found", 404));
    expect(await reloading).toBe(true);
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(settled).toBe(true);
    expect(store.state).toMatchObject({ boards: {}, boardLoading: false, boardError: null });
  });

  it("a board load overtaken by another board or a reset does not settle", async () => {
    const slow = deferred<typeof loaded>();
    const loadBoard = vi.fn().mockReturnValueOnce(slow.promise).mockResolvedValue({ ...loaded, board: board("b2"), lists: [], cards: [] });
    const store = new TaskStore({ api: fakeApi({ loadBoard }) });
    const first = store.loadBoard("t", "b1");
    expect(await store.loadBoard("t", "b2")).toBe(true);
    slow.resolve(loaded);
    expect(await first).toBe(false);
    expect(store.state.boards.b1).toBeUndefined();

    const pending = deferred<typeof loaded>();
    loadBoard.mockReturnValueOnce(pending.promise);
    const beforeReset = store.loadBoard("t", "b1");
    store.reset();
    pending.resolve(loaded);
    expect(await beforeReset).toBe(false);
    expect(store.state.boards).toEqual({});
  });

  it("a board the service no longer has is dropped without an error; deleting one already gone succeeds", async () => {
    const store = await storeWithBoard({ deleteCard: vi.fn(async () => Promise.reject(new TasksApiError("gone", 404))) });
    await store.deleteCard("t", "c2");
    expect(store.state.cards.c2).toBeUndefined();
    expect(store.state.mutationError).toBeNull();
    const missing = new TaskStore({ api: fakeApi({ loadBoard: vi.fn(async () => Promise.reject(new TasksApiError("Board not found", 404))) }) });
    await missing.loadBoard("t", "b1");
    expect(missing.state).toMatchObject({ boardError: null, boardLoading: false, boards: {} });
  });
});
