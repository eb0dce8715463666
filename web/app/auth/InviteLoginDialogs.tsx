import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";

export function ReplacementDialog({ open, organization, onUse, onStay }: { open: boolean; organization: string; onUse(): void; onStay(): void }) {
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && onStay()}
      title="Use the newer invite?"
      description={`This invite link was replaced by a newer invite for ${organization}. Continue with the updated invite now?`}
    >
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onStay}>
          Stay Here
        </Button>
        <Button onClick={onUse}>Use Newer Invite</Button>
      </div>
    </Dialog>
  );
}

export function OpenInvitedDialog({
  open,
  organization,
  busy,
  error,
  onOpen,
  onStay,
}: {
  open: boolean;
  organization: string;
  busy: boolean;
  error: string | null;
  onOpen(): void;
  onStay(): void;
}) {
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => !next && !busy && onStay()}
      title="Open invited workspace?"
      description={`You signed in successfully. Continue into ${organization} now?`}
    >
      {error && (
        <p role="alert" className="text-sm text-danger">
          {error}
        </p>
      )}
      <div className="flex justify-end gap-2">
        <Button variant="secondary" onClick={onStay} disabled={busy}>
          Stay on sign in
        </Button>
        <Button onClick={onOpen} disabled={busy}>
          {busy ? "Working..." : "Open Workspace"}
        </Button>
      </div>
    </Dialog>
  );
}
