import { Dialog } from "../../app/ui/Dialog";

export interface ConfirmDeleteDialogProps {
  open: boolean;
  title: string;
  text: string;
  onOpenChange(open: boolean): void;
  onConfirm(): void;
  busy?: boolean;
}

export function ConfirmDeleteDialog({ open, title, text, onOpenChange, onConfirm, busy = false }: ConfirmDeleteDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={title} description={text}>
      <div className="flex justify-end gap-2">
        <button type="button" onClick={() => onOpenChange(false)} className="rounded-md border border-hair px-3 py-1.5 text-sm font-medium hover:bg-surface-sunken">
          Cancel
        </button>
        <button
          type="button"
          onClick={onConfirm}
          disabled={busy}
          className="rounded-md bg-danger px-3 py-1.5 text-sm font-medium text-white hover:opacity-90 disabled:opacity-60"
        >
          Delete
        </button>
      </div>
    </Dialog>
  );
}
