import { Plus, X } from "lucide-react";
import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { Spinner } from "../ui/Spinner";
import type { MembersTabStore } from "./membersTabStore";
import { Section } from "./MembersTab";
import { resultLine, resultTag, sendButtonLabel } from "./orgRules";

export function InviteSection({ store }: { store: MembersTabStore }) {
  const rows = useStore(store, (state) => state.inviteRows);
  const errors = useStore(store, (state) => state.inviteErrors);
  const results = useStore(store, (state) => state.inviteResults);
  const sending = useStore(store, (state) => state.sending);
  const actions = store.getState();

  return (
    <Section title="Invite Members">
      <form
        className="space-y-2"
        noValidate
        onSubmit={(event) => {
          event.preventDefault();
          void actions.sendInvitations();
        }}
      >
        {rows.map((row, index) => (
          <div key={index} className="flex items-center gap-2">
            <input
              type="email"
              aria-label={`Email ${index + 1}`}
              placeholder="Enter email address"
              value={row}
              disabled={sending}
              onChange={(event) => actions.setInviteRow(index, event.target.value)}
              className="h-9 min-w-0 flex-1 rounded-md border border-hair bg-surface px-3 text-sm text-ink"
            />
            {rows.length >= 2 && (
              <button
                type="button"
                aria-label={`Remove email ${index + 1}`}
                disabled={sending}
                onClick={() => actions.removeInviteRow(index)}
                className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft"
              >
                <X className="size-4" strokeWidth={1.75} />
              </button>
            )}
          </div>
        ))}
        {errors.length > 0 && (
          <ul className="space-y-0.5 text-xs text-danger">
            {errors.map((error) => (
              <li key={error}>{error}</li>
            ))}
          </ul>
        )}
        <div className="flex gap-2">
          <Button variant="secondary" className="h-9" disabled={sending} onClick={() => actions.addInviteRow()}>
            <Plus className="size-4" strokeWidth={1.75} /> Add More
          </Button>
          <Button type="submit" className="h-9" disabled={sending}>
            {sending && <Spinner />}
            {sendButtonLabel(rows.length, sending)}
          </Button>
        </div>
      </form>
      {results.length > 0 && (
        <ul aria-label="Invitation results" className="space-y-1.5">
          {results.map((result) => {
            const tag = resultTag(result);
            return (
              <li key={result.email} className="rounded-md border border-hair px-3 py-2 text-sm">
                <div className="flex items-center justify-between gap-2">
                  <span className="truncate text-ink">{result.email}</span>
                  <span
                    className={cn(
                      "rounded-full px-2 text-xs font-medium",
                      tag === "Not sent" ? "bg-danger/10 text-danger" : "bg-accent-soft text-ink",
                    )}
                  >
                    {tag}
                  </span>
                </div>
                <p className="text-xs text-ink-muted">{resultLine(result)}</p>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}
