import { X } from "lucide-react";
import { taskStore } from "./taskStore";
import { useTasks } from "./useTasks";

/** The last failed change, until the user dismisses it. */
export function MutationErrorBar() {
  const error = useTasks((state) => state.mutationError);
  if (!error) return null;
  return (
    <div role="alert" className="mx-5 mt-3 flex items-center gap-3 rounded-md border border-danger/30 bg-danger-soft px-3 py-2 text-sm text-danger">
      <span className="min-w-0 flex-1">{error}</span>
      <button type="button" aria-label="Dismiss error" onClick={() => taskStore.clearMutationError()} className="rounded p-1 hover:bg-danger/10">
        <X className="size-4" strokeWidth={1.75} />
      </button>
    </div>
  );
}
