import { Plus, Users, X } from "lucide-react";
import { useState } from "react";
import { inputClass } from "../auth/FormField";
import { Button } from "../ui/Button";
import { emailError } from "./signupRules";
import type { SendInvitationsResult } from "./signupApi";

export const MAX_INVITE_ROWS = 10;

export function validInviteEmails(rows: readonly string[]): string[] {
  return rows.filter((row) => row.trim() !== "" && emailError(row) === null).map((row) => row.trim().toLowerCase());
}

export interface InviteTeamStepProps {
  busy: boolean;
  error: string | null;
  results: SendInvitationsResult | null;
  onSend(emails: string[]): void;
  onFinish(): void;
  onBack?: () => void;
}

/** "Invite your team": up to ten addresses, sent together, then the results. */
export function InviteTeamStep({ busy, error, results, onSend, onFinish, onBack }: InviteTeamStepProps) {
  const [rows, setRows] = useState<string[]>([""]);
  const [left, setLeft] = useState<boolean[]>([false]);
  const valid = validInviteEmails(rows);
  const anyText = rows.some((row) => row.trim() !== "");

  if (results) {
    return (
      <div className="space-y-3">
        <h2 className="text-xl font-semibold">Invitations sent!</h2>
        <p className="text-sm text-ink-muted">Your teammates will receive an email to join your workspace</p>
        {results.sent > 0 && (
          <p className="text-sm">{results.sent === 1 ? "1 invitation sent successfully" : `${results.sent} invitations sent successfully`}</p>
        )}
        {results.warnings.length > 0 && (
          <div className="text-sm">
            <p>A few invitations replaced older pending invite links:</p>
            {results.warnings.map((w) => (
              <p key={w.email}>{`${w.email}: ${w.warning}`}</p>
            ))}
          </div>
        )}
        {results.failed.length > 0 && (
          <div className="text-sm text-danger">
            <p>Some invitations couldn't be sent:</p>
            {results.failed.map((f) => (
              <p key={f.email}>{`${f.email}: ${f.error}`}</p>
            ))}
          </div>
        )}
        <Button className="w-full" onClick={onFinish}>
          Get started
        </Button>
      </div>
    );
  }

  const label = valid.length === 0 ? "Get started" : `Send ${valid.length} ${valid.length === 1 ? "invitation" : "invitations"} & continue`;
  return (
    <form
      className="space-y-4"
      onSubmit={(event) => {
        event.preventDefault();
        if (valid.length === 0) onFinish();
        else onSend(valid);
      }}
    >
      <div>
        <h2 className="text-xl font-semibold">Invite your team</h2>
        <p className="text-sm text-ink-muted">Collaboration is better with your teammates</p>
      </div>
      <p className="flex items-center gap-2 rounded-md bg-surface-sunken p-3 text-sm">
        <Users size={16} strokeWidth={1.75} /> Invite teammates to collaborate on channels, messages, and more
      </p>
      <div className="flex justify-between text-sm">
        <span className="font-medium">Team member emails</span>
        <span className="text-ink-muted">{valid.length} ready to send</span>
      </div>
      {rows.map((row, i) => {
        const rowError = row.trim() !== "" && emailError(row) !== null && left[i] ? "Invalid email format" : null;
        return (
          <div key={i} className="space-y-1">
            <div className="flex gap-2">
              <input
                aria-label={`Teammate email ${i + 1}`}
                autoFocus={i === 0}
                type="email"
                className={inputClass}
                placeholder="teammate@company.com"
                value={row}
                onChange={(e) => {
                  setRows(rows.map((r, j) => (j === i ? e.target.value : r)));
                  setLeft(left.map((l, j) => (j === i ? true : l)));
                }}
                onBlur={() => setLeft(left.map((l, j) => (j === i ? true : l)))}
              />
              {rows.length >= 2 && (
                <Button
                  variant="ghost"
                  aria-label={`Remove teammate ${i + 1}`}
                  onClick={() => {
                    setRows(rows.filter((_, j) => j !== i));
                    setLeft(left.filter((_, j) => j !== i));
                  }}
                >
                  <X size={16} strokeWidth={1.75} />
                </Button>
              )}
            </div>
            {rowError && <p className="text-xs text-danger">{rowError}</p>}
          </div>
        );
      })}
      <Button
        variant="secondary"
        disabled={rows.length >= MAX_INVITE_ROWS}
        onClick={() => {
          setRows([...rows, ""]);
          setLeft([...left, false]);
        }}
      >
        <Plus size={16} strokeWidth={1.75} /> Add another teammate
      </Button>
      <p className="text-xs text-ink-muted">Add up to 10 teammates at a time.</p>
      {error && (
        <p role="alert" className="text-sm text-danger">
          {error}
        </p>
      )}
      <div className="flex gap-2">
        {onBack && (
          <Button variant="secondary" onClick={onBack} disabled={busy}>
            Back
          </Button>
        )}
        <Button type="submit" className="flex-1" disabled={busy}>
          {busy ? "Sending invitations..." : label}
        </Button>
      </div>
      {anyText && valid.length === 0 && (
        <Button variant="link" onClick={onFinish} disabled={busy}>
          Skip for now
        </Button>
      )}
    </form>
  );
}
