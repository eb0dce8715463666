import * as RadixDialog from "@radix-ui/react-dialog";
import { CheckCircle2, X } from "lucide-react";
import { useState, type FormEvent } from "react";
import { inputClass } from "../auth/FormField";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { SessionExpiredError } from "./accountActions";
import { passwordChecks } from "./profileRules";

type Field = "current" | "next" | "confirmation";

export interface ChangePasswordDialogProps {
  onClose(): void;
  onChangePassword(currentPassword: string, newPassword: string): Promise<void>;
}

function PasswordField(props: {
  id: string;
  field: Field;
  label: string;
  placeholder: string;
  value: string;
  focused: Field | null;
  marker: string | null;
  disabled: boolean;
  autoComplete: string;
  onFocus(field: Field | null): void;
  onChange(value: string): void;
}) {
  return (
    <div className="space-y-1.5">
      <div className="flex items-center justify-between">
        <label htmlFor={props.id} className={cn("text-sm font-medium", props.focused === props.field ? "text-accent" : "text-ink")}>
          {props.label}
        </label>
        {props.marker && <span className="text-xs font-medium text-success">{props.marker}</span>}
      </div>
      <input
        id={props.id}
        type="password"
        className={inputClass}
        placeholder={props.placeholder}
        autoComplete={props.autoComplete}
        value={props.value}
        disabled={props.disabled}
        onFocus={() => props.onFocus(props.field)}
        onBlur={() => props.onFocus(null)}
        onChange={(event) => props.onChange(event.target.value)}
      />
    </div>
  );
}

export function ChangePasswordDialog({ onClose, onChangePassword }: ChangePasswordDialogProps) {
  const [current, setCurrent] = useState("");
  const [next, setNext] = useState("");
  const [confirmation, setConfirmation] = useState("");
  const [focused, setFocused] = useState<Field | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [saving, setSaving] = useState(false);
  const [done, setDone] = useState(false);
  const checks = passwordChecks(current, next, confirmation);

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    setError(null);
    if (next !== confirmation) {
      setError("New passwords do not match");
      return;
    }
    if (!checks.canSubmit || saving) return;
    setSaving(true);
    try {
      await onChangePassword(current, next);
      setDone(true);
    } catch (failure) {
      if (failure instanceof SessionExpiredError) return;
      setError(failure instanceof Error && failure.message ? failure.message : "Failed to change password");
    } finally {
      setSaving(false);
    }
  };

  return (
    <RadixDialog.Root open onOpenChange={(open) => !open && !saving && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <RadixDialog.Content className="fixed left-1/2 top-1/2 z-50 w-[calc(100%-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 rounded-xl border border-hair bg-surface p-6 text-ink shadow-popover">
          {done ? (
            <div className="flex flex-col items-center gap-3 py-4 text-center">
              <CheckCircle2 aria-hidden="true" strokeWidth={1.75} className="size-10 text-success" />
              <RadixDialog.Title className="text-lg font-semibold">Password Changed</RadixDialog.Title>
              <RadixDialog.Description className="text-sm text-ink-muted">
                Your password has been successfully updated. A confirmation email has been sent.
              </RadixDialog.Description>
              <Button className="mt-2 w-full" onClick={onClose}>
                Done
              </Button>
            </div>
          ) : (
            <>
              <div className="flex items-start gap-3">
                <div className="min-w-0 flex-1">
                  <RadixDialog.Title className="text-lg font-semibold">Change Password</RadixDialog.Title>
                  <RadixDialog.Description className="text-sm text-ink-muted">Update your account password</RadixDialog.Description>
                </div>
                <RadixDialog.Close
                  aria-label="Close"
                  disabled={saving}
                  className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink"
                >
                  <X aria-hidden="true" strokeWidth={1.75} className="size-4" />
                </RadixDialog.Close>
              </div>
              <form className="mt-5 space-y-4" onSubmit={(event) => void submit(event)} noValidate>
                <PasswordField
                  id="password-current"
                  field="current"
                  label="Current Password"
                  placeholder="Enter your current password"
                  autoComplete="current-password"
                  value={current}
                  focused={focused}
                  marker={null}
                  disabled={saving}
                  onFocus={setFocused}
                  onChange={setCurrent}
                />
                <PasswordField
                  id="password-new"
                  field="next"
                  label="New Password"
                  placeholder="At least 6 characters"
                  autoComplete="new-password"
                  value={next}
                  focused={focused}
                  marker={checks.valid ? "Valid" : null}
                  disabled={saving}
                  onFocus={setFocused}
                  onChange={setNext}
                />
                <PasswordField
                  id="password-confirm"
                  field="confirmation"
                  label="Confirm New Password"
                  placeholder="Confirm your new password"
                  autoComplete="new-password"
                  value={confirmation}
                  focused={focused}
                  marker={checks.match ? "Match" : null}
                  disabled={saving}
                  onFocus={setFocused}
                  onChange={setConfirmation}
                />
                {error && (
                  <p role="alert" className="rounded-md bg-danger-soft px-3 py-2 text-sm text-danger">
                    {error}
                  </p>
                )}
                <div className="flex justify-end gap-2">
                  <Button variant="secondary" onClick={onClose} disabled={saving}>
                    Cancel
                  </Button>
                  <Button type="submit" disabled={!checks.canSubmit || saving}>
                    {saving ? "Updating..." : "Change Password"}
                  </Button>
                </div>
              </form>
            </>
          )}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
