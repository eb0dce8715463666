import { useEffect, useState } from "react";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { RequestAccessTrigger, ResendInvitationsTrigger } from "../signup/DialogTriggers";
import {
  canHelpRepair,
  inviteBadge,
  roleLabel,
  screenFocus,
  SCREEN_HEADER,
  type InvitationScreenMode,
  type PendingInvitationCard,
  type RecoveryNotice,
  type RepairOrganization,
} from "./invitationScreenRules";

export interface InvitationsScreenProps {
  mode: InvitationScreenMode;
  email: string;
  invitations: PendingInvitationCard[];
  repairOrganizations: RepairOrganization[];
  notice: RecoveryNotice | null;
  loading: boolean;
  invitationsLoaded: boolean;
  acceptingToken: string | null;
  error: string | null;
  onAccept(token: string): void;
  onCreateOrganization(): void;
  onRefresh(): void;
  onSignOut(): void;
  onBackToWorkspace?: () => void;
}

function InvitationCards({ invitations, acceptingToken, onAccept }: Pick<InvitationsScreenProps, "invitations" | "acceptingToken" | "onAccept">) {
  return (
    <ul className="space-y-2">
      {invitations.map((inv) => (
        <li key={inv.token} className="flex items-center justify-between rounded-md border border-hair p-3">
          <div className="text-sm">
            <p className="text-xs uppercase text-ink-muted">Invitation</p>
            <p className="font-medium">{inv.organizationName}</p>
            <p className="text-ink-muted">Invited by {inv.inviterName}</p>
            <p className="text-xs text-ink-muted">{inv.expiresInDays}d left</p>
          </div>
          <Button disabled={acceptingToken === inv.token} onClick={() => onAccept(inv.token)}>
            {acceptingToken === inv.token ? "Joining workspace..." : "Join workspace"}
          </Button>
        </li>
      ))}
    </ul>
  );
}

export function InvitationsScreen(props: InvitationsScreenProps) {
  const { mode, email, invitations, repairOrganizations, notice, loading, invitationsLoaded, error } = props;
  const focus = screenFocus(mode, notice);
  const header = SCREEN_HEADER[focus];
  const [path, setPath] = useState<"join" | "create">(invitations.length > 0 ? "join" : "create");
  useEffect(() => setPath(invitations.length > 0 ? "join" : "create"), [invitations.length]);

  if (loading) {
    return (
      <div className="mx-auto max-w-2xl space-y-3 p-8" aria-label="Loading">
        {[0, 1, 2].map((i) => (
          <div key={i} className="h-20 animate-pulse rounded-md bg-surface-sunken" />
        ))}
      </div>
    );
  }

  const helpers = repairOrganizations.filter((o) => canHelpRepair(o.role));
  const waiting = repairOrganizations.filter((o) => !canHelpRepair(o.role));
  const showInvitations = focus !== "choose" || path === "join";
  const sectionTitle = focus === "repair" ? "Other ways to continue" : focus === "choose" ? "Join an existing workspace" : "Pending invitations";
  const sectionText =
    focus === "repair"
      ? "While setup finishes, you can still join another workspace, request access, or create a separate organization if you need to keep moving."
      : focus === "choose"
        ? "Choose a pending invitation below, recover one by email, or request access if you have not been invited yet."
        : "Choose one invitation to continue into that workspace.";

  return (
    <div className="mx-auto max-w-2xl space-y-6 overflow-y-auto p-8 text-ink">
      <header className="space-y-2">
        <p className="text-xs font-medium uppercase text-accent">{header.eyebrow}</p>
        <h1 className="text-2xl font-semibold">{header.title}</h1>
        <p className="text-sm text-ink-muted">{header.description}</p>
        <p className="text-sm">Signed in as {email}</p>
        <div className="flex flex-wrap gap-2">
          <Button variant="secondary" onClick={props.onSignOut}>Sign out</Button>
          {focus === "pending" && props.onBackToWorkspace && <Button variant="secondary" onClick={props.onBackToWorkspace}>Back to workspace</Button>}
          {focus === "repair" && <Button variant="secondary" onClick={props.onRefresh}>Refresh status</Button>}
          {focus === "pending" && (
            <>
              <RequestAccessTrigger label="Request access" defaultEmail={email} />
              <Button onClick={props.onCreateOrganization}>Create new organization</Button>
            </>
          )}
        </div>
      </header>

      {focus === "choose" && (
        <div className="grid grid-cols-2 gap-2">
          <button type="button" aria-pressed={path === "join"} onClick={() => setPath("join")} className={cn("rounded-md border p-3 text-left text-sm", path === "join" ? "border-accent bg-accent-soft" : "border-hair")}>
            <span className="block font-medium">Join an existing workspace</span>
            <span className="block text-xs text-ink-muted">Use a pending invitation, recover an invite email, or request access from an admin.</span>
            {inviteBadge(invitations.length) && <span className="mt-1 inline-block rounded-full bg-accent px-2 text-xs text-ink-inverse">{inviteBadge(invitations.length)}</span>}
          </button>
          <button type="button" aria-pressed={path === "create"} onClick={() => setPath("create")} className={cn("rounded-md border p-3 text-left text-sm", path === "create" ? "border-accent bg-accent-soft" : "border-hair")}>
            <span className="block font-medium">Create a new workspace</span>
            <span className="block text-xs text-ink-muted">Start a brand-new organization and invite teammates after setup.</span>
          </button>
        </div>
      )}
      {focus === "choose" && path === "create" && (
        <section className="space-y-2 rounded-md border border-hair p-4 text-sm">
          <h2 className="font-medium">Create a new workspace</h2>
          <p className="text-ink-muted">This creates a separate organization under your account. If you were expecting an invite instead, switch back to the join path above.</p>
          <div className="flex gap-2">
            <Button onClick={props.onCreateOrganization}>Create new organization</Button>
            <Button variant="secondary" onClick={() => setPath("join")}>Join existing workspace instead</Button>
          </div>
        </section>
      )}

      {notice && (
        <section className="rounded-md border border-accent/40 bg-accent-soft p-4 text-sm">
          <h2 className="font-medium">{notice.title}</h2>
          <p>{notice.description}</p>
        </section>
      )}

      {repairOrganizations.length > 0 && (
        <section className="space-y-3">
          <div>
            <h2 className="font-medium">Workspaces still being repaired</h2>
            <p className="text-sm text-ink-muted">These workspaces were created successfully but still need setup repair before they can be opened.</p>
          </div>
          {[
            [helpers, "Workspaces you can help repair", "You are an owner or admin in these workspaces, so you can track and follow up on the repair directly.", "You can monitor this repair directly. Refresh status here, and contact support if setup does not recover soon."],
            [waiting, "Workspaces waiting on someone else", "You are a member in these workspaces. An owner or admin needs to complete the repair before you can enter.", "An owner or admin needs to finish the repair for this workspace. Check back shortly or contact them if it stays unavailable."],
          ].map(([list, title, text, note]) =>
            (list as RepairOrganization[]).length === 0 ? null : (
              <div key={title as string} className="space-y-2">
                <h3 className="text-sm font-medium">{title as string}</h3>
                <p className="text-xs text-ink-muted">{text as string}</p>
                {(list as RepairOrganization[]).map((org) => (
                  <div key={org.id} className="rounded-md border border-hair p-3 text-sm">
                    <p className="font-medium">{org.name}</p>
                    <p className="text-xs">{roleLabel(org.role)} · Repair needed</p>
                    <p className="text-xs text-ink-muted">{note as string}</p>
                  </div>
                ))}
              </div>
            ),
          )}
        </section>
      )}

      {showInvitations && (
        <section className="space-y-3">
          <div className="flex items-start justify-between gap-2">
            <div>
              <h2 className="font-medium">{sectionTitle}</h2>
              <p className="text-sm text-ink-muted">{invitationsLoaded ? sectionText : "Loading your pending invitations."}</p>
            </div>
            <span className="text-xs text-ink-muted">{invitations.length} available</span>
          </div>
          {focus !== "pending" && (
            <div className="flex gap-2">
              <RequestAccessTrigger label="Request access" defaultEmail={email} />
              {focus === "repair" && <Button variant="secondary" onClick={props.onCreateOrganization}>Create another organization</Button>}
            </div>
          )}
          {error && <p role="alert" className="text-sm text-danger">{error}</p>}
          {!invitationsLoaded ? (
            <p className="text-sm text-ink-muted">Loading invitations...</p>
          ) : invitations.length > 0 ? (
            <InvitationCards invitations={invitations} acceptingToken={props.acceptingToken} onAccept={props.onAccept} />
          ) : (
            <div className="space-y-2 rounded-md border border-dashed border-hair p-4 text-sm">
              <p className="font-medium">No pending invitations</p>
              {focus === "choose" ? (
                <>
                  <p className="text-ink-muted">Recover the invitation email or request access to the workspace you need. If you want to start something separate instead, switch to the create path above.</p>
                  <RequestAccessTrigger label="Request workspace access" defaultEmail={email} />
                </>
              ) : (
                <>
                  <p className="text-ink-muted">
                    {focus === "pending"
                      ? "There are no pending workspace invitations right now."
                      : "If someone invited you recently, recover the invitation email, request access to the workspace you need, or create a new organization now."}
                  </p>
                  <Button variant="secondary" onClick={props.onCreateOrganization}>Create new organization</Button>
                </>
              )}
              <ResendInvitationsTrigger label="Recover invitation email" variant="link" defaultEmail={email} />
            </div>
          )}
        </section>
      )}
    </div>
  );
}
