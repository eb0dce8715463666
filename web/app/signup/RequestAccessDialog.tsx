import { useEffect, useState, type FormEvent } from "react";
import { failureMessage } from "../../api/request";
import { inputClass } from "../auth/FormField";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";
import { requestWorkspaceAccess } from "./signupApi";
import { WORKSPACE_ADDRESS } from "./WorkspaceFields";

export interface RequestAccessDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  defaultEmail: string;
  defaultWorkspace: string;
}

export function RequestAccessDialog({ open, onOpenChange, defaultEmail, defaultWorkspace }: RequestAccessDialogProps) {
  const [email, setEmail] = useState(defaultEmail);
  const [workspace, setWorkspace] = useState(defaultWorkspace);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [sent, setSent] = useState<string | null>(null);

  useEffect(() => setEmail(defaultEmail), [defaultEmail]);
  useEffect(() => setWorkspace(defaultWorkspace), [defaultWorkspace]);

  async function handleSubmit(event: FormEvent) {
    event.preventDefault();
    if (busy || !email.trim() || !workspace.trim()) return;
    setBusy(true);
    setError(null);
    try {
      const message = await requestWorkspaceAccess(email, workspace);
      setSent(message || "If that workspace exists, its admins will receive your request shortly.");
    } catch (caught) {
      setError(failureMessage(caught, "Failed to request workspace access"));
    } finally {
      setBusy(false);
    }
  }

  return (
    <Dialog
      open={open}
      onOpenChange={onOpenChange}
      title="Request workspace access"
      description="Enter the workspace name, URL, or slug and the email you want invited with. If that workspace exists, its admins will be notified."
    >
      <form onSubmit={handleSubmit} className="space-y-4">
        <label htmlFor="request-access-email" className="block text-sm font-medium">
          Email address
        </label>
        <input id="request-access-email" type="email" className={inputClass} value={email} onChange={(e) => setEmail(e.target.value)} />
        <label htmlFor="request-access-workspace" className="block text-sm font-medium">
          Workspace
        </label>
        <input
          id="request-access-workspace"
          className={inputClass}
          placeholder={`Acme Inc, acme-inc or https://${WORKSPACE_ADDRESS}acme-inc`}
          value={workspace}
          onChange={(e) => setWorkspace(e.target.value)}
        />
        {error && (
          <p role="alert" className="text-sm text-danger">
            {error}
          </p>
        )}
        {sent && <p className="rounded-md bg-surface-sunken p-3 text-sm">{sent}</p>}
        <div className="flex justify-end gap-2">
          <Button variant="secondary" onClick={() => onOpenChange(false)}>
            Close
          </Button>
          <Button type="submit" disabled={busy || !email.trim() || !workspace.trim()}>
            {busy ? "Sending..." : "Request access"}
          </Button>
        </div>
      </form>
    </Dialog>
  );
}
