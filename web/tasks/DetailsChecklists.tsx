import { Loader2, Trash2 } from "lucide-react";
import { useState } from "react";
import { addChecklistChange, addItemChange, changeItemChange, deleteChecklistChange, deleteItemChange, isOptimisticId, renameChecklistChange } from "./detailsLayer";
import { percentChecked } from "./detailsText";
import type { CardDetails, Checklist, ChecklistItem } from "./detailsTypes";
import { tasksApi } from "./tasksApi";
import type { CardDetailsController } from "./useCardDetails";

interface Shared {
  token: string;
  cardId: string;
  currentUserId: string | null;
  controller: CardDetailsController;
}

/** A borderless field that saves its trimmed, changed, non-empty text when left. */
function InlineText({ value, label, disabled, className, onSave }: { value: string; label: string; disabled?: boolean; className?: string; onSave(text: string): void }) {
  const [draft, setDraft] = useState(value);
  const [lastValue, setLastValue] = useState(value);
  if (value !== lastValue) {
    setLastValue(value);
    setDraft(value);
  }
  return (
    <input
      aria-label={label}
      value={draft}
      disabled={disabled}
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={(event) => event.key === "Enter" && event.currentTarget.blur()}
      onBlur={() => {
        const trimmed = draft.trim();
        if (trimmed && trimmed !== value) onSave(trimmed);
        else setDraft(value);
      }}
      className={`min-w-0 flex-1 rounded bg-transparent px-1 outline-none focus:bg-surface-sunken ${className ?? ""}`}
    />
  );
}

function ItemRow({ item, shared, locked }: { item: ChecklistItem; shared: Shared; locked: boolean }) {
  const { token, controller } = shared;
  const saving = isOptimisticId(item.id);
  const frozen = saving || locked;
  return (
    <li className="group flex items-center gap-2 text-sm">
      {saving ? (
        <Loader2 aria-label="Saving checklist item" className="size-4 animate-spin motion-reduce:animate-none" strokeWidth={1.75} />
      ) : (
        <input
          type="checkbox"
          checked={item.checked}
          disabled={frozen}
          aria-label={item.text}
          onChange={(event) => {
            const checked = event.target.checked;
            void controller.change(() => tasksApi.changeChecklistItem(token, item.id, { checked }), changeItemChange(item.id, { checked }, Date.now()));
          }}
        />
      )}
      <InlineText
        value={item.text}
        label="Checklist item"
        disabled={frozen}
        className={item.checked ? "text-ink-muted line-through" : ""}
        onSave={(text) => void controller.change(() => tasksApi.changeChecklistItem(token, item.id, { text }), changeItemChange(item.id, { text }, Date.now()))}
      />
      <button
        type="button"
        aria-label="Delete checklist item"
        disabled={frozen}
        onClick={() => void controller.change(() => tasksApi.deleteChecklistItem(token, item.id), deleteItemChange(item.id))}
        className="invisible rounded p-1 text-ink-muted group-hover:visible hover:text-danger"
      >
        <Trash2 className="size-3.5" strokeWidth={1.75} />
      </button>
    </li>
  );
}

function ChecklistBlock({ checklist, shared }: { checklist: Checklist; shared: Shared }) {
  const { token, controller, currentUserId } = shared;
  const [text, setText] = useState("");
  const saving = isOptimisticId(checklist.id);
  const percent = percentChecked(checklist.items);
  const addItem = () => {
    const trimmed = text.trim();
    if (!trimmed || saving) return;
    const now = Date.now();
    const item: ChecklistItem = { id: controller.optimisticId("checklist-item"), checklistId: checklist.id, text: trimmed, checked: false, position: 0, createdBy: currentUserId, createdAt: now, updatedAt: now };
    void controller.change(() => tasksApi.addChecklistItem(token, checklist.id, trimmed), addItemChange(checklist.id, item));
    setText("");
  };
  return (
    <div className="flex flex-col gap-2" data-checklist-id={checklist.id}>
      <div className="flex items-center gap-2">
        <InlineText
          value={checklist.title}
          label="Checklist title"
          disabled={saving}
          className="font-semibold"
          onSave={(title) => void controller.change(() => tasksApi.renameChecklist(token, checklist.id, title), renameChecklistChange(checklist.id, title, Date.now()))}
        />
        <button
          type="button"
          aria-label="Delete checklist"
          disabled={saving}
          onClick={() => void controller.change(() => tasksApi.deleteChecklist(token, checklist.id), deleteChecklistChange(checklist.id))}
          className="rounded p-1 text-ink-muted hover:text-danger"
        >
          <Trash2 className="size-4" strokeWidth={1.75} />
        </button>
      </div>
      <div className="flex items-center gap-2 text-xs text-ink-muted">
        {saving ? (
          <span className="inline-flex items-center gap-1">
            <Loader2 className="size-3 animate-spin motion-reduce:animate-none" strokeWidth={1.75} /> Saving
          </span>
        ) : (
          <span>{percent}%</span>
        )}
        <div className="h-1.5 flex-1 rounded bg-surface-sunken">
          <div className="h-full rounded bg-success" style={{ width: `${percent}%` }} />
        </div>
      </div>
      <ul className="flex flex-col gap-1">
        {checklist.items.map((item) => (
          <ItemRow key={item.id} item={item} shared={shared} locked={saving} />
        ))}
      </ul>
      {saving ? (
        <p className="text-sm text-ink-muted">Creating checklist...</p>
      ) : (
        <div className="flex gap-2">
          <input
            aria-label="Add an item"
            placeholder="Add an item"
            value={text}
            onChange={(event) => setText(event.target.value)}
            onKeyDown={(event) => event.key === "Enter" && addItem()}
            className="h-8 min-w-0 flex-1 rounded border border-hair bg-surface px-2 text-sm outline-none"
          />
          <button type="button" onClick={addItem} className="h-8 rounded-md border border-hair px-3 text-sm hover:bg-accent-soft">
            Add
          </button>
        </div>
      )}
    </div>
  );
}

export function DetailsChecklists({ details, ...shared }: Shared & { details: CardDetails }) {
  const [creating, setCreating] = useState(false);
  const add = async () => {
    setCreating(true);
    const now = Date.now();
    const checklist: Checklist = {
      id: shared.controller.optimisticId("checklist"),
      cardId: shared.cardId,
      title: "Checklist",
      position: 0,
      createdBy: shared.currentUserId,
      createdAt: now,
      updatedAt: now,
      items: [],
    };
    await shared.controller.change(() => tasksApi.addChecklist(shared.token, shared.cardId, "Checklist"), addChecklistChange(checklist));
    setCreating(false);
  };
  return (
    <section aria-label="Checklists" className="flex flex-col gap-3">
      <div className="flex items-center justify-between">
        <h3 className="text-sm font-semibold">Checklists</h3>
        <button type="button" disabled={creating} onClick={() => void add()} className="inline-flex h-8 items-center gap-1 rounded-md border border-hair px-2.5 text-sm hover:bg-accent-soft disabled:opacity-60">
          {creating ? (
            <>
              <Loader2 className="size-4 animate-spin motion-reduce:animate-none" strokeWidth={1.75} /> Creating checklist
            </>
          ) : (
            "Add checklist"
          )}
        </button>
      </div>
      {details.checklists.length === 0 ? (
        <p className="text-sm text-ink-muted">No checklist items yet.</p>
      ) : (
        details.checklists.map((checklist) => <ChecklistBlock key={checklist.id} checklist={checklist} shared={shared} />)
      )}
    </section>
  );
}
