import { zodResolver } from "@hookform/resolvers/zod";
import { useForm } from "react-hook-form";
import { z } from "zod";
import { Button } from "../app/ui/Button";
import { Dialog } from "../app/ui/Dialog";
import { taskStore } from "./taskStore";

export const BOARD_NAME_MAX = 120;

export const boardNameSchema = z.object({
  name: z.string().trim().min(1, "Board name is required").max(BOARD_NAME_MAX, "Board name is too long"),
});

type BoardNameForm = z.input<typeof boardNameSchema>;

export interface CreateBoardDialogProps {
  open: boolean;
  token: string;
  onOpenChange(open: boolean): void;
  onCreated(boardId: string): void;
}

export function CreateBoardDialog({ open, token, onOpenChange, onCreated }: CreateBoardDialogProps) {
  const { register, handleSubmit, reset, formState } = useForm<BoardNameForm, unknown, z.output<typeof boardNameSchema>>({
    resolver: zodResolver(boardNameSchema),
    defaultValues: { name: "" },
  });
  const close = (next: boolean) => {
    if (formState.isSubmitting) return;
    if (!next) reset({ name: "" });
    onOpenChange(next);
  };
  const submit = handleSubmit(async ({ name }) => {
    const board = await taskStore.createBoard(token, name);
    if (!board) return;
    reset({ name: "" });
    onOpenChange(false);
    onCreated(board.id);
  });
  return (
    <Dialog open={open} onOpenChange={close} title="Create board" description="Boards hold lists of cards your whole workspace can see.">
      <form onSubmit={(event) => void submit(event)} className="flex flex-col gap-3">
        <input
          {...register("name")}
          autoFocus
          placeholder="Board name"
          aria-label="Board name"
          className="h-10 rounded-md border border-hair bg-surface px-3 text-sm outline-none focus:border-hair-strong"
        />
        {formState.errors.name && <p className="text-sm text-danger">{formState.errors.name.message}</p>}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" disabled={formState.isSubmitting} onClick={() => close(false)}>
            Cancel
          </Button>
          <Button type="submit" disabled={formState.isSubmitting}>
            {formState.isSubmitting ? "Creating…" : "Create board"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
