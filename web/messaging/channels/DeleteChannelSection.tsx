import { useState } from "react";
import type { Channel } from "../../api/chat/channels";
import { failureMessage } from "../../api/request";
import { Button } from "../../app/ui/Button";
import { Dialog } from "../../app/ui/Dialog";
import { SESSION_EXPIRED } from "./ChannelDetailsEditors";

export function DeleteChannelSection({
  channel,
  token,
  remove,
  onDeleted,
}: {
  channel: Channel;
  token: string | null;
  remove(token: string): Promise<void>;
  onDeleted(): void;
}) {
  const [confirming, setConfirming] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const confirm = async () => {
    if (!token) {
      setError(SESSION_EXPIRED);
      return;
    }
    setDeleting(true);
    setError(null);
    try {
      await remove(token);
      setConfirming(false);
      onDeleted();
    } catch (caught) {
      setError(failureMessage(caught, "Failed to delete channel"));
    } finally {
      setDeleting(false);
    }
  };

  return (
    <div className="border-t border-hair pt-4">
      <Button variant="danger" className="w-full" onClick={() => { setError(null); setConfirming(true); }}>
        Delete Channel
      </Button>
      {error && !confirming && <p role="alert" className="mt-2 text-sm text-danger">{error}</p>}
      <Dialog
        open={confirming}
        onOpenChange={(open) => !deleting && setConfirming(open)}
        title="Delete Channel?"
        description={
          <>
            Are you sure you want to delete <strong>#{channel.name}</strong>? This action cannot be undone. All messages and data in this
            channel will be permanently deleted.
          </>
        }
      >
        {error && <p role="alert" className="mb-3 text-sm text-danger">{error}</p>}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" disabled={deleting} onClick={() => setConfirming(false)}>
            Cancel
          </Button>
          <Button variant="danger" disabled={deleting} onClick={() => void confirm()}>
            {deleting ? "Deleting..." : "Delete Channel"}
          </Button>
        </div>
      </Dialog>
    </div>
  );
}
