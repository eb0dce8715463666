import { useSortable } from "@dnd-kit/sortable";
import { CSS } from "@dnd-kit/utilities";
import { Calendar, AlignLeft } from "lucide-react";
import { memo, type RefObject } from "react";
import { cn } from "../app/ui/cn";
import { displayName, formatShortDate, initials, isOverdue, type Person } from "./roster";
import type { TaskCard } from "./taskTypes";
import { useTasks } from "./useTasks";

export function CardFace({ card, roster, className }: { card: TaskCard; roster: readonly Person[]; className?: string }) {
  const assignee = card.assigneeId ? roster.find((person) => person.id === card.assigneeId) : null;
  const hasMeta = card.dueDate !== null || Boolean(card.description) || card.assigneeId !== null;
  return (
    <div className={cn("rounded-lg border border-hair bg-surface px-3 py-2 text-sm shadow-xs", className)}>
      <p className="break-words">{card.title}</p>
      {hasMeta && (
        <div className="mt-2 flex items-center gap-2 text-xs text-ink-muted">
          {card.dueDate !== null && (
            <span className={cn("inline-flex items-center gap-1", isOverdue(card.dueDate) && "text-danger")} data-overdue={isOverdue(card.dueDate) || undefined}>
              <Calendar className="size-3.5" strokeWidth={1.75} />
              {formatShortDate(card.dueDate)}
            </span>
          )}
          {card.description && <AlignLeft className="size-3.5" strokeWidth={1.75} aria-label="Has description" role="img" />}
          {card.assigneeId !== null && (
            <span
              title={assignee ? displayName(assignee) : "Former member"}
              className="ml-auto inline-flex size-6 items-center justify-center rounded-full bg-accent-soft text-[10px] font-semibold text-ink"
            >
              {assignee ? initials(assignee) : "?"}
            </span>
          )}
        </div>
      )}
    </div>
  );
}

export interface CardTileProps {
  cardId: string;
  listId: string;
  roster: readonly Person[];
  suppressClick: RefObject<boolean>;
  onOpen(cardId: string): void;
}

/** A card on the board: draggable, and a click opens its details. */
export const CardTile = memo(function CardTile({ cardId, listId, roster, suppressClick, onOpen }: CardTileProps) {
  const card = useTasks((state) => state.cards[cardId]);
  const { setNodeRef, attributes, listeners, transform, transition, isDragging } = useSortable({ id: cardId, data: { kind: "card", listId } });
  if (!card) return null;
  return (
    <li
      ref={setNodeRef}
      style={{ transform: CSS.Translate.toString(transform), transition }}
      className={cn("list-none", isDragging && "opacity-40")}
      data-card-id={cardId}
      {...attributes}
      {...listeners}
      aria-roledescription="card"
      aria-label={card.title}
      onClick={() => {
        if (!suppressClick.current) onOpen(cardId);
      }}
    >
      <CardFace card={card} roster={roster} className="cursor-pointer hover:border-hair-strong" />
    </li>
  );
});
