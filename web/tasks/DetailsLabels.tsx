import * as Popover from "@radix-ui/react-popover";
import { Check, Tag, X } from "lucide-react";
import { useState } from "react";
import { cn } from "../app/ui/cn";
import { addLabelChange, createLabelChange, isOptimisticId, removeLabelChange } from "./detailsLayer";
import { LABEL_COLORS, type CardDetails } from "./detailsTypes";
import { tasksApi } from "./tasksApi";
import type { CardDetailsController } from "./useCardDetails";

export interface DetailsLabelsProps {
  token: string;
  cardId: string;
  boardId: string;
  currentUserId: string | null;
  details: CardDetails;
  controller: CardDetailsController;
}

export function DetailsLabels({ token, cardId, boardId, currentUserId, details, controller }: DetailsLabelsProps) {
  const [name, setName] = useState("");
  const [color, setColor] = useState<string>(LABEL_COLORS[0]);
  const onCard = new Set(details.labels.map((label) => label.id));

  const create = () => {
    const trimmed = name.trim();
    if (!trimmed) return;
    const now = Date.now();
    const label = { id: controller.optimisticId("label"), boardId, name: trimmed, color, createdBy: currentUserId, createdAt: now, updatedAt: now };
    void controller.change(() => tasksApi.addLabel(token, cardId, { name: trimmed, color }), createLabelChange(label));
    setName("");
    setColor(LABEL_COLORS[0]);
  };

  return (
    <>
      <Popover.Root>
        <Popover.Trigger asChild>
          <button type="button" aria-label="Add labels" className="inline-flex h-8 items-center gap-1.5 rounded-md border border-hair px-2.5 text-sm hover:bg-accent-soft">
            <Tag className="size-4" strokeWidth={1.75} /> Labels
          </button>
        </Popover.Trigger>
        <Popover.Portal>
          <Popover.Content align="start" className="z-[60] w-72 rounded-lg border border-hair bg-surface p-3 text-sm shadow-popover">
            <h3 className="mb-2 text-xs font-semibold text-ink-muted">Available labels</h3>
            {details.availableLabels.length === 0 ? (
              <p className="text-ink-muted">No labels yet.</p>
            ) : (
              <ul className="flex flex-col gap-1">
                {details.availableLabels.map((label) => (
                  <li key={label.id}>
                    <button
                      type="button"
                      role="menuitemcheckbox"
                      aria-checked={onCard.has(label.id)}
                      disabled={onCard.has(label.id) || isOptimisticId(label.id)}
                      onClick={() => void controller.change(() => tasksApi.addLabel(token, cardId, { labelId: label.id }), addLabelChange(label.id))}
                      className="flex w-full items-center gap-2 rounded px-1.5 py-1 text-left hover:bg-accent-soft disabled:opacity-60"
                    >
                      <span className="size-3 rounded-sm" style={{ background: label.color }} />
                      <span className="flex-1 truncate">{label.name}</span>
                      {onCard.has(label.id) && <Check className="size-4" strokeWidth={1.75} />}
                    </button>
                  </li>
                ))}
              </ul>
            )}
            <div className="mt-3 flex flex-col gap-2 border-t border-hair pt-3">
              <input
                aria-label="New label name"
                placeholder="New label name"
                value={name}
                onChange={(event) => setName(event.target.value)}
                onKeyDown={(event) => event.key === "Enter" && create()}
                className="h-8 rounded border border-hair bg-surface px-2 outline-none"
              />
              <div className="flex gap-1.5">
                {LABEL_COLORS.map((option) => (
                  <button
                    key={option}
                    type="button"
                    aria-label={`Use ${option}`}
                    onClick={() => setColor(option)}
                    className={cn("size-6 rounded", color === option && "outline-2 outline-offset-1 outline-ink")}
                    style={{ background: option }}
                  />
                ))}
              </div>
              <button type="button" onClick={create} disabled={!name.trim()} className="h-8 rounded-md bg-accent text-ink-inverse disabled:opacity-50">
                Create label
              </button>
            </div>
          </Popover.Content>
        </Popover.Portal>
      </Popover.Root>
      {details.labels.map((label) => (
        <span key={label.id} className="inline-flex h-7 max-w-40 items-center gap-1 rounded px-2 text-xs font-medium text-white" style={{ background: label.color }}>
          <span className="truncate">{label.name}</span>
          <button
            type="button"
            aria-label="Remove label"
            disabled={isOptimisticId(label.id)}
            onClick={() => void controller.change(() => tasksApi.removeLabel(token, cardId, label.id), removeLabelChange(label.id))}
            className="rounded hover:bg-black/20"
          >
            <X className="size-3" strokeWidth={1.75} />
          </button>
        </span>
      ))}
    </>
  );
}
