import { useEffect, useState, type FormEvent } from "react";
import { recoverInvitations } from "../../api/invitations";
import { failureMessage } from "../../api/request";
import { pathWithParams } from "../../api/session/navigation";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";

export interface ResendInvitationsDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  defaultEmail: string;
  onSignInWithEmail(path: string): void;
}

export function ResendInvitationsDialog({ open, onOpenChange, defaultEmail, onSignInWithEmail }: ResendInvitationsDialogProps) {
  const [email, setEmail] = useState(defaultEmail);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sentMessage, setSentMessage] = useState<string | null>(null);

  useEffect(() => setEmail(defaultEmail), [defaultEmail]);

  async function handleSubmit(event: FormEvent) {
    event.preventDefault();
    if (busy || email.trim() === "") return;
    setBusy(true);
    setError(null);
    try {
      const message = await recoverInvitations(email);
      setSentMessage(message || "If any active invitations exist for that email, they will be re-sent shortly.");
    } catch (caught) {
      setError(failureMessage(caught, "Failed to recover invitations"));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Re-send workspace invitations"
      description="Enter the email you were invited with. If any active invitations exist, they will be re-sent."
    >
      <form onSubmit={handleSubmit} className="space-y-4">
        <div className="space-y-1.5">
          <label htmlFor="resend-invitations-email" className="text-sm font-medium">
            Email address
          </label>
          <input
            id="resend-invitations-email"
            type="email"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
            className="h-10 w-full rounded-md border border-hair-strong bg-surface px-3 text-sm outline-none focus:border-accent"
          />
        </div>
        {error && (
          <p role="alert" className="text-sm text-danger">
            {error}
          </p>
        )}
        {sentMessage && (
          <div className="space-y-2 rounded-md bg-surface-sunken p-3 text-sm">
            <p>{sentMessage}</p>
            <p className="text-ink-muted">
              If nothing arrives in a few minutes, double-check the email address, then sign in with this email if you already
              have an account or ask a workspace admin to invite you again.
            </p>
            <Button
              variant="secondary"
              onClick={() => {
                onOpenChange(false);
                onSignInWithEmail(pathWithParams("/login", { email: email.trim().toLowerCase() }));
              }}
            >
              Sign in with this email
            </Button>
          </div>
        )}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button type="submit" disabled={busy || email.trim() === ""}>
            {busy ? "Sending..." : "Re-send invitations"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
