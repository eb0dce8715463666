import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";
import type { MembersTabStore } from "./membersTabStore";
import { Section } from "./MembersTab";
import { expiresText, visibleInvitations } from "./orgRules";

const requestedAt = new Intl.DateTimeFormat(undefined, { dateStyle: "medium", timeStyle: "short" });

export function AccessRequestsSection({ store }: { store: MembersTabStore }) {
  const requests = useStore(store, (state) => state.requests);
  const loading = useStore(store, (state) => state.requestsLoading);
  const runningKey = useStore(store, (state) => state.runningKey);
  const { review } = store.getState();

  return (
    <Section title="Workspace Access Requests" description="Approve or deny access requests before sending invitations manually.">
      {loading && requests.length === 0 ? (
        <Spinner />
      ) : requests.length === 0 ? (
        <p className="text-sm text-ink-muted">No pending access requests right now.</p>
      ) : (
        <ul className="space-y-2">
          {requests.map((request) => {
            const approving = runningKey === `approve:${request.id}`;
            const denying = runningKey === `deny:${request.id}`;
            return (
              <li key={request.id} className="flex items-center justify-between gap-3 rounded-md border border-hair px-3 py-2">
                <div className="min-w-0">
                  <p className="truncate text-sm text-ink">{request.requester_email}</p>
                  <p className="text-xs text-ink-muted">{`Last requested ${requestedAt.format(new Date(request.updated_at * 1000))}`}</p>
                </div>
                <div className="flex shrink-0 gap-2">
                  <Button className="h-8 px-3" disabled={approving || denying} onClick={() => void review(request, "approve")}>
                    {approving && <Spinner />} Approve
                  </Button>
                  <Button variant="secondary" className="h-8 px-3" disabled={approving || denying} onClick={() => void review(request, "deny")}>
                    {denying && <Spinner />} Deny
                  </Button>
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}

export function PendingInvitationsSection({ store }: { store: MembersTabStore }) {
  const invitations = useStore(store, (state) => state.invitations);
  const loading = useStore(store, (state) => state.invitationsLoading);
  const runningKey = useStore(store, (state) => state.runningKey);
  const { ask } = store.getState();
  const shown = visibleInvitations(invitations);

  return (
    <Section title="Pending Invitations" description="Revoke invite links that should no longer grant access.">
      {loading && invitations.length === 0 ? (
        <Spinner />
      ) : shown.length === 0 ? (
        <p className="text-sm text-ink-muted">No pending invitations right now.</p>
      ) : (
        <ul className="space-y-2">
          {shown.map((invitation) => (
            <li key={invitation.id} className="flex items-center justify-between gap-3 rounded-md border border-hair px-3 py-2">
              <div className="min-w-0">
                <p className="truncate text-sm text-ink">{invitation.invitee_email}</p>
                <p className="text-xs text-ink-muted">{expiresText(invitation.remainingDays)}</p>
              </div>
              <Button
                variant="secondary"
                className="h-8 px-3"
                disabled={runningKey !== null}
                onClick={() => ask({ kind: "revoke", invitation })}
              >
                {runningKey === `revoke:${invitation.id}` && <Spinner />} Revoke
              </Button>
            </li>
          ))}
        </ul>
      )}
    </Section>
  );
}
