import { Plus } from "lucide-react";
import { useRef, useState } from "react";
import { Button } from "../app/ui/Button";
import { taskStore } from "./taskStore";

/** "Add a card" at the bottom of a list; stays open for the next card. */
export function AddCard({ token, listId }: { token: string; listId: string }) {
  const [open, setOpen] = useState(false);
  const [title, setTitle] = useState("");
  const [saving, setSaving] = useState(false);
  const field = useRef<HTMLTextAreaElement>(null);

  const close = () => {
    setOpen(false);
    setTitle("");
  };
  const create = async () => {
    const trimmed = title.trim();
    if (!trimmed || saving) return;
    setSaving(true);
    const ok = await taskStore.createCard(token, listId, { title: trimmed });
    setSaving(false);
    if (ok) setTitle("");
    field.current?.focus();
  };

  if (!open) {
    return (
      <button type="button" onClick={() => setOpen(true)} className="flex w-full items-center gap-1 rounded-md px-2 py-1.5 text-sm text-ink-muted hover:bg-accent-soft hover:text-ink">
        <Plus className="size-4" strokeWidth={1.75} /> Add a card
      </button>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <textarea
        ref={field}
        autoFocus
        aria-label="Card title"
        placeholder="Card title"
        value={title}
        rows={2}
        onChange={(event) => setTitle(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.shiftKey) {
            event.preventDefault();
            void create();
          } else if (event.key === "Escape") close();
        }}
        className="resize-none rounded-md border border-hair bg-surface px-2 py-1.5 text-sm outline-none focus:border-hair-strong"
      />
      <div className="flex gap-2">
        <Button className="h-8" disabled={saving || !title.trim()} onClick={() => void create()}>
          Add card
        </Button>
        <Button className="h-8" variant="ghost" onClick={close}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
