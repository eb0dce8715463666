import { Plus } from "lucide-react";
import { useState } from "react";
import { Button } from "../app/ui/Button";
import { taskStore } from "./taskStore";

/** The dashed "Add list" control after the board's lists; stays open for the next list. */
export function AddList({ token, boardId }: { token: string; boardId: string }) {
  const [open, setOpen] = useState(false);
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);

  const close = () => {
    setOpen(false);
    setName("");
  };
  const create = async () => {
    const trimmed = name.trim();
    if (!trimmed || saving) return;
    setSaving(true);
    const ok = await taskStore.createList(token, boardId, trimmed);
    setSaving(false);
    if (ok) setName("");
  };

  if (!open) {
    return (
      <button
        type="button"
        onClick={() => setOpen(true)}
        className="flex h-11 w-[272px] shrink-0 items-center gap-1 rounded-xl border border-dashed border-hair-strong px-3 text-sm text-ink-muted hover:text-ink"
      >
        <Plus className="size-4" strokeWidth={1.75} /> Add list
      </button>
    );
  }
  return (
    <div className="flex w-[272px] shrink-0 flex-col gap-2 rounded-xl bg-surface-sunken p-2">
      <input
        autoFocus
        aria-label="List name"
        placeholder="List name"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void create();
          else if (event.key === "Escape") close();
        }}
        className="h-9 rounded-md border border-hair bg-surface px-2 text-sm outline-none focus:border-hair-strong"
      />
      <div className="flex gap-2">
        <Button className="h-8" disabled={saving || !name.trim()} onClick={() => void create()}>
          Add list
        </Button>
        <Button className="h-8" variant="ghost" onClick={close}>
          Cancel
        </Button>
      </div>
    </div>
  );
}
