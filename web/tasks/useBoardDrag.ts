import {
  KeyboardSensor,
  PointerSensor,
  useSensor,
  useSensors,
  type CollisionDetection,
  type DragEndEvent,
  type DragOverEvent,
  type DragStartEvent,
} from "@dnd-kit/core";
import { sortableKeyboardCoordinates } from "@dnd-kit/sortable";
import { useCallback, useMemo, useRef, useState } from "react";
import { cardCollision, isAfter, listCollision, listDropPosition, placeCard, type DropArea, type OverItem } from "./dragRules";
import { taskStore } from "./taskStore";
import type { TaskEntities } from "./taskTypes";

export type DragKind = "card" | "list";

export interface DragData {
  kind: DragKind;
  listId?: string;
}

function kindOf(data: unknown): DragKind | null {
  if (typeof data !== "object" || data === null || !("kind" in data)) return null;
  return data.kind === "card" || data.kind === "list" ? data.kind : null;
}

function overItem(over: { id: string | number; data: { current?: unknown } } | null): OverItem | null {
  const kind = over ? kindOf(over.data.current) : null;
  return over && kind ? { kind, id: String(over.id) } : null;
}

/** Drag state and handlers of one board's lists and cards. */
export function useBoardDrag(token: string, boardId: string) {
  const snapshot = useRef<TaskEntities | null>(null);
  const lastTarget = useRef<string | null>(null);
  const suppressClick = useRef(false);
  const [active, setActive] = useState<{ kind: DragKind; id: string } | null>(null);

  const sensors = useSensors(
    useSensor(PointerSensor, { activationConstraint: { distance: 4 } }),
    useSensor(KeyboardSensor, { coordinateGetter: sortableKeyboardCoordinates }),
  );

  const collisionDetection: CollisionDetection = useCallback(
    ({ active: dragged, collisionRect, droppableContainers, droppableRects, pointerCoordinates }) => {
      const areas: DropArea[] = [];
      for (const container of droppableContainers) {
        const rect = droppableRects.get(container.id);
        const kind = kindOf(container.data.current);
        if (!rect || !kind) continue;
        const data = container.data.current as DragData;
        areas.push({ id: String(container.id), kind, listId: data.listId ?? null, rect });
      }
      if (kindOf(dragged.data.current) === "list") {
        const lists = taskStore.state.listIdsByBoard[boardId] ?? [];
        const id = listCollision(areas.filter((area) => lists.includes(area.id)), collisionRect);
        return id ? [{ id }] : [];
      }
      const id = cardCollision({ areas, draggedId: String(dragged.id), draggedRect: collisionRect, pointer: pointerCoordinates, lastTarget: lastTarget.current });
      lastTarget.current = id;
      return id ? [{ id }] : [];
    },
    [boardId],
  );

  const finish = useCallback(() => {
    setActive(null);
    suppressClick.current = true;
    setTimeout(() => {
      suppressClick.current = false;
    }, 0);
  }, []);

  const restore = useCallback((kind: DragKind, id: string) => {
    if (snapshot.current) taskStore.restoreDragged(snapshot.current, kind, id);
  }, []);

  const onDragStart = useCallback((event: DragStartEvent) => {
    snapshot.current = taskStore.captureEntitiesSnapshot();
    lastTarget.current = null;
    const kind = kindOf(event.active.data.current);
    if (kind) setActive({ kind, id: String(event.active.id) });
  }, []);

  const onDragOver = useCallback((event: DragOverEvent) => {
    if (kindOf(event.active.data.current) !== "card") return;
    const over = overItem(event.over);
    if (!over) return;
    const cardId = String(event.active.id);
    const state = taskStore.state;
    const after = isAfter({
      phase: "hover",
      over,
      board: state,
      cardId,
      draggedTop: event.active.rect.current.translated?.top ?? 0,
      overRect: event.over?.rect ?? null,
    });
    const placement = placeCard(state, cardId, over, after);
    if (placement && placement.listId !== state.cards[cardId]?.listId) taskStore.moveCardLocal(cardId, placement.listId, placement.position);
  }, []);

  const onDragEnd = useCallback(
    (event: DragEndEvent) => {
      finish();
      const kind = kindOf(event.active.data.current);
      const id = String(event.active.id);
      const before = snapshot.current;
      const over = overItem(event.over);
      if (!kind || !before) return;
      if (!over) {
        restore(kind, id);
        return;
      }
      const state = taskStore.state;
      if (kind === "card") {
        const after = isAfter({ phase: "drop", over, board: state, cardId: id, draggedTop: event.active.rect.current.translated?.top ?? 0, overRect: event.over?.rect ?? null });
        const placement = placeCard(state, id, over, after);
        const original = before.cards[id];
        if (!state.cards[id] || !placement || !original) {
          restore(kind, id);
          return;
        }
        const originalIndex = (before.cardIdsByList[original.listId] ?? []).indexOf(id);
        if (placement.listId === original.listId && placement.index === originalIndex) {
          restore(kind, id);
          return;
        }
        void taskStore.moveCard(token, id, placement.listId, placement.position, before);
        return;
      }
      const listIds = state.listIdsByBoard[boardId] ?? [];
      const position = listDropPosition(listIds, state.lists, id, over.id);
      if (position !== null) void taskStore.moveList(token, id, position, before);
    },
    [boardId, finish, restore, token],
  );

  const onDragCancel = useCallback(() => {
    const current = active;
    finish();
    if (current) restore(current.kind, current.id);
  }, [active, finish, restore]);

  return useMemo(
    () => ({ sensors, collisionDetection, onDragStart, onDragOver, onDragEnd, onDragCancel, active, suppressClick }),
    [sensors, collisionDetection, onDragStart, onDragOver, onDragEnd, onDragCancel, active],
  );
}
