import { Button } from "../app/ui/Button";
import { Dialog } from "../app/ui/Dialog";

export interface ConfirmDialogProps {
  open: boolean;
  title: string;
  text: string;
  onConfirm(): void;
  onOpenChange(open: boolean): void;
}

/** "Cancel" or "Delete" for something that cannot be undone. */
export function ConfirmDialog({ open, title, text, onConfirm, onOpenChange }: ConfirmDialogProps) {
  return (
    <Dialog open={open} onOpenChange={onOpenChange} title={title} description={text}>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={() => onOpenChange(false)}>
          Cancel
        </Button>
        <Button
          variant="danger"
          onClick={() => {
            onOpenChange(false);
            onConfirm();
          }}
        >
          Delete
        </Button>
      </div>
    </Dialog>
  );
}
