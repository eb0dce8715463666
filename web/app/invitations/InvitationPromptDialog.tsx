import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";
import { useFrameDialogs } from "../workspace/useFrameDialogs";
import { workspaceArrival } from "./workspaceArrival";

/** The prompt an invitation link opened in the workspace leads to. */
export function InvitationPromptDialog() {
  const prompt = useFrameDialogs((state) => state.invitationPrompt);
  const error = useStore(workspaceArrival.state, (state) => state.promptError);
  const submitting = useStore(workspaceArrival.state, (state) => prompt !== null && state.acceptingToken === prompt.token);
  if (!prompt) return null;
  return (
    <Dialog open onOpenChange={(open) => !open && workspaceArrival.dismiss()} title={prompt.title} description={prompt.description}>
      {error && (
        <p role="alert" className="mb-3 text-sm text-danger">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        {prompt.actionable && (
          <Button variant="secondary" disabled={submitting} onClick={() => workspaceArrival.dismiss()}>
            {prompt.cancelLabel ?? "Cancel"}
          </Button>
        )}
        <Button disabled={submitting} onClick={() => void workspaceArrival.confirm()}>
          {submitting ? "Working..." : prompt.confirmLabel}
        </Button>
      </div>
    </Dialog>
  );
}
