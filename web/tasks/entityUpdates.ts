import { comparePositioned, sortIdsByPosition } from "./positions";
import type { TaskBoard, TaskCard, TaskEntities, TaskList } from "./taskTypes";

// Every update returns new records and leaves its input untouched, so a
// snapshot taken earlier stays valid and React sees each change.

function boardOrderOf(boards: Record<string, TaskBoard>): string[] {
  return Object.values(boards)
    .sort((a, b) => a.createdAt - b.createdAt || (a.id < b.id ? -1 : a.id > b.id ? 1 : 0))
    .map((board) => board.id);
}

function without<T>(record: Record<string, T>, ids: Iterable<string>): Record<string, T> {
  const next = { ...record };
  for (const id of ids) delete next[id];
  return next;
}

export function putBoard(state: TaskEntities, board: TaskBoard): TaskEntities {
  const boards = { ...state.boards, [board.id]: board };
  return { ...state, boards, boardOrder: boardOrderOf(boards) };
}

/** Replaces the whole board list (lists and cards are kept). */
export function replaceBoards(state: TaskEntities, boards: readonly TaskBoard[]): TaskEntities {
  const byId: Record<string, TaskBoard> = {};
  for (const board of boards) byId[board.id] = board;
  return { ...state, boards: byId, boardOrder: boardOrderOf(byId) };
}

export function removeBoard(state: TaskEntities, boardId: string): TaskEntities {
  const listIds = Object.values(state.lists).filter((list) => list.boardId === boardId).map((list) => list.id);
  const cardIds = Object.values(state.cards).filter((card) => card.boardId === boardId).map((card) => card.id);
  const boards = without(state.boards, [boardId]);
  return {
    boards,
    boardOrder: boardOrderOf(boards),
    lists: without(state.lists, listIds),
    cards: without(state.cards, cardIds),
    listIdsByBoard: without(state.listIdsByBoard, [boardId]),
    cardIdsByList: without(state.cardIdsByList, listIds),
  };
}

/** A board as loaded: its lists and cards are exactly the ones given. */
export function replaceBoard(state: TaskEntities, board: TaskBoard, lists: readonly TaskList[], cards: readonly TaskCard[]): TaskEntities {
  const cleared = removeBoard(state, board.id);
  const nextLists = { ...cleared.lists };
  const nextCards = { ...cleared.cards };
  const cardIdsByList = { ...cleared.cardIdsByList };
  for (const list of lists) {
    nextLists[list.id] = list;
    cardIdsByList[list.id] = [];
  }
  const sortedCards = [...cards].sort(comparePositioned);
  for (const card of sortedCards) {
    nextCards[card.id] = card;
    const ids = cardIdsByList[card.listId];
    if (ids) ids.push(card.id);
    else cardIdsByList[card.listId] = [card.id];
  }
  const listIds = [...lists].sort(comparePositioned).map((list) => list.id);
  const withBoard = putBoard(cleared, board);
  return {
    ...withBoard,
    lists: nextLists,
    cards: nextCards,
    cardIdsByList,
    listIdsByBoard: { ...withBoard.listIdsByBoard, [board.id]: listIds },
  };
}

export function putList(state: TaskEntities, list: TaskList): TaskEntities {
  const lists = { ...state.lists, [list.id]: list };
  const current = state.listIdsByBoard[list.boardId] ?? [];
  const ids = current.includes(list.id) ? current : [...current, list.id];
  return {
    ...state,
    lists,
    listIdsByBoard: { ...state.listIdsByBoard, [list.boardId]: sortIdsByPosition(ids, lists) },
    cardIdsByList: state.cardIdsByList[list.id] ? state.cardIdsByList : { ...state.cardIdsByList, [list.id]: [] },
  };
}

export function removeList(state: TaskEntities, listId: string): TaskEntities {
  const list = state.lists[listId];
  if (!list) return state;
  const boardIds = state.listIdsByBoard[list.boardId];
  return {
    ...state,
    lists: without(state.lists, [listId]),
    cards: without(state.cards, state.cardIdsByList[listId] ?? []),
    cardIdsByList: without(state.cardIdsByList, [listId]),
    listIdsByBoard: boardIds ? { ...state.listIdsByBoard, [list.boardId]: boardIds.filter((id) => id !== listId) } : state.listIdsByBoard,
  };
}

/** A card belongs to exactly one list: putting it with a new list takes it out of every other. */
export function putCard(state: TaskEntities, card: TaskCard): TaskEntities {
  const cards = { ...state.cards, [card.id]: card };
  const cardIdsByList = { ...state.cardIdsByList };
  for (const [listId, ids] of Object.entries(state.cardIdsByList)) {
    if (listId !== card.listId && ids.includes(card.id)) cardIdsByList[listId] = ids.filter((id) => id !== card.id);
  }
  const own = cardIdsByList[card.listId] ?? [];
  cardIdsByList[card.listId] = sortIdsByPosition(own.includes(card.id) ? own : [...own, card.id], cards);
  return { ...state, cards, cardIdsByList };
}

export function removeCard(state: TaskEntities, cardId: string): TaskEntities {
  if (!state.cards[cardId]) return state;
  const cardIdsByList = { ...state.cardIdsByList };
  for (const [listId, ids] of Object.entries(state.cardIdsByList)) {
    if (ids.includes(cardId)) cardIdsByList[listId] = ids.filter((id) => id !== cardId);
  }
  return { ...state, cards: without(state.cards, [cardId]), cardIdsByList };
}

/** Puts back what `snapshot` held for one entity (or removes it when the snapshot did not have it). */
export function restoreCard(state: TaskEntities, snapshot: TaskEntities, cardId: string): TaskEntities {
  const before = snapshot.cards[cardId];
  return before ? putCard(state, before) : removeCard(state, cardId);
}

export function restoreList(state: TaskEntities, snapshot: TaskEntities, listId: string): TaskEntities {
  const before = snapshot.lists[listId];
  if (!before) return removeList(state, listId);
  // A list deleted locally comes back with the cards it had.
  let next = putList(state, before);
  for (const cardId of snapshot.cardIdsByList[listId] ?? []) {
    const card = snapshot.cards[cardId];
    if (card && !state.cards[cardId]) next = putCard(next, card);
  }
  return next;
}

export function restoreBoard(state: TaskEntities, snapshot: TaskEntities, boardId: string): TaskEntities {
  const before = snapshot.boards[boardId];
  if (!before) return removeBoard(state, boardId);
  if (state.boards[boardId]) return putBoard(state, before);
  // A board deleted locally comes back whole.
  const lists = (snapshot.listIdsByBoard[boardId] ?? []).flatMap((id) => snapshot.lists[id] ?? []);
  const cards = lists.flatMap((list) => (snapshot.cardIdsByList[list.id] ?? []).flatMap((id) => snapshot.cards[id] ?? []));
  return replaceBoard(state, before, lists, cards);
}
