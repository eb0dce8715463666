import * as RadixDialog from "@radix-ui/react-dialog";
import { X } from "lucide-react";
import { useEffect, useState, type FormEvent } from "react";
import { useStore } from "zustand";
import type { CurrentUser } from "../../api/workspaceApi";
import { inputClass } from "../auth/FormField";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { ChangePasswordDialog } from "./ChangePasswordDialog";
import { ProfileEditor } from "./profileEditor";
import { profileInitials } from "./profileRules";

export interface ProfileDialogProps {
  user: CurrentUser | null;
  onClose(): void;
  onUpdateProfile(firstName: string, lastName: string): Promise<void>;
  onChangePassword(currentPassword: string, newPassword: string): Promise<void>;
}

function NameField(props: {
  id: string;
  label: string;
  value: string;
  error: string | undefined;
  disabled: boolean;
  onChange(value: string): void;
}) {
  const errorId = `${props.id}-error`;
  return (
    <div className="space-y-1.5">
      <label htmlFor={props.id} className="text-sm font-medium text-ink">
        {props.label}
      </label>
      <input
        id={props.id}
        className={cn(inputClass, props.error && "border-danger")}
        value={props.value}
        disabled={props.disabled}
        aria-invalid={props.error ? true : undefined}
        aria-describedby={props.error ? errorId : undefined}
        onChange={(event) => props.onChange(event.target.value)}
      />
      {props.error && (
        <p id={errorId} className="text-xs text-danger">
          {props.error}
        </p>
      )}
    </div>
  );
}

export default function ProfileDialog({ user, onClose, onUpdateProfile, onChangePassword }: ProfileDialogProps) {
  const [editor] = useState(
    () =>
      new ProfileEditor(user, {
        save: onUpdateProfile,
        setTimeout: (run, ms) => window.setTimeout(run, ms),
        clearTimeout: (handle) => window.clearTimeout(handle as number),
      }),
  );
  const state = useStore(editor.state);
  const [passwordOpen, setPasswordOpen] = useState(false);

  useEffect(() => editor.setUser(user), [editor, user]);
  useEffect(() => {
    editor.open();
    return () => editor.close();
  }, [editor]);

  const submit = (event: FormEvent) => {
    event.preventDefault();
    void editor.save();
  };
  const locked = !state.editing || state.saving;

  return (
    <RadixDialog.Root open onOpenChange={(open) => !open && onClose()}>
      <RadixDialog.Portal>
        <RadixDialog.Overlay className="fixed inset-0 z-50 bg-black/40" />
        <RadixDialog.Content className="fixed left-1/2 top-1/2 z-50 w-[calc(100%-2rem)] max-w-md -translate-x-1/2 -translate-y-1/2 rounded-xl border border-hair bg-surface p-6 text-ink shadow-popover">
          <div className="flex items-center gap-3">
            <div className="flex size-12 shrink-0 items-center justify-center rounded-full bg-accent text-base font-semibold text-ink-inverse" aria-hidden="true">
              {profileInitials(user?.first_name ?? "", user?.last_name ?? "") || "?"}
            </div>
            <div className="min-w-0 flex-1">
              <RadixDialog.Title className="text-lg font-semibold">Profile</RadixDialog.Title>
              <RadixDialog.Description className="truncate text-sm text-ink-muted">{user?.email ?? ""}</RadixDialog.Description>
            </div>
            <RadixDialog.Close aria-label="Close" className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink">
              <X aria-hidden="true" strokeWidth={1.75} className="size-4" />
            </RadixDialog.Close>
          </div>

          <form className="mt-5 space-y-4" onSubmit={submit} noValidate>
            <div className="grid grid-cols-2 gap-3">
              <NameField
                id="profile-first-name"
                label="First Name"
                value={state.firstName}
                error={state.fieldErrors.firstName}
                disabled={locked}
                onChange={(value) => editor.setField("firstName", value)}
              />
              <NameField
                id="profile-last-name"
                label="Last Name"
                value={state.lastName}
                error={state.fieldErrors.lastName}
                disabled={locked}
                onChange={(value) => editor.setField("lastName", value)}
              />
            </div>
            <div className="space-y-1.5">
              <label htmlFor="profile-email" className="text-sm font-medium text-ink">
                Email
              </label>
              <input id="profile-email" className={inputClass} value={user?.email ?? ""} disabled readOnly />
              <p className="text-xs text-ink-muted">Email cannot be changed</p>
            </div>

            {state.error && (
              <p role="alert" className="rounded-md bg-danger-soft px-3 py-2 text-sm text-danger">
                {state.error}
              </p>
            )}
            {state.success && (
              <p role="status" className="rounded-md bg-success-soft px-3 py-2 text-sm text-success">
                {state.success}
              </p>
            )}

            <div className="flex justify-end gap-2">
              {state.editing ? (
                <>
                  <Button variant="secondary" onClick={() => editor.cancel()} disabled={state.saving}>
                    Cancel
                  </Button>
                  <Button type="submit" disabled={state.saving}>
                    {state.saving ? "Saving..." : "Save Changes"}
                  </Button>
                </>
              ) : (
                <Button onClick={() => editor.startEditing()}>Edit Profile</Button>
              )}
            </div>
          </form>

          <div className="mt-5 border-t border-hair pt-4">
            <Button variant="secondary" className="w-full" onClick={() => setPasswordOpen(true)}>
              Change Password
            </Button>
          </div>
          {passwordOpen && <ChangePasswordDialog onClose={() => setPasswordOpen(false)} onChangePassword={onChangePassword} />}
        </RadixDialog.Content>
      </RadixDialog.Portal>
    </RadixDialog.Root>
  );
}
