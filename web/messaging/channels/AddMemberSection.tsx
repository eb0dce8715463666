import { UserPlus } from "lucide-react";
import { useState } from "react";
import { chatApi } from "../../api/chatApiClient";
import { failureMessage } from "../../api/request";
import type { WorkspaceMember } from "../../api/workspaceApi";
import { Spinner } from "../../app/ui/Spinner";
import { inviteCandidates, inviteEmptyText, panelInitials, fullName } from "./channelLists";
import type { ChannelMember } from "./channelMemberList";
import { fetchOrgMemberCandidates } from "./orgMembersApi";

/** Private channels: pick an organization member who is not in yet. */
export function AddMemberSection({
  channelId,
  orgId,
  token,
  channelMembers,
  onAdded,
}: {
  channelId: string;
  orgId: string | null;
  token: string | null;
  channelMembers: readonly ChannelMember[];
  onAdded(): void;
}) {
  const [open, setOpen] = useState(false);
  const [orgMembers, setOrgMembers] = useState<WorkspaceMember[] | null>(null);
  const [query, setQuery] = useState("");
  const [inviting, setInviting] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const openList = async () => {
    setOpen(true);
    setQuery("");
    setError(null);
    setOrgMembers(null);
    if (!token || !orgId) return;
    try {
      setOrgMembers(await fetchOrgMemberCandidates(token, orgId));
    } catch (caught) {
      console.error("[AddMemberSection] Error fetching org members:", caught);
      setError(failureMessage(caught, "Failed to fetch org members"));
      setOrgMembers([]);
    }
  };

  const invite = async (userId: string) => {
    if (!token || inviting) return;
    setInviting(true);
    setError(null);
    try {
      await chatApi.inviteChannelMember({ token, channelId, userId });
      setOpen(false);
      onAdded();
    } catch (caught) {
      console.error("[AddMemberSection] Error adding member:", caught);
      setError(failureMessage(caught, "Request failed"));
    } finally {
      setInviting(false);
    }
  };

  if (!open) {
    return (
      <button
        type="button"
        onClick={() => void openList()}
        className="flex h-8 items-center gap-2 rounded-md border border-hair px-2.5 text-sm text-ink hover:bg-accent-soft"
      >
        <UserPlus className="size-4" strokeWidth={1.75} />
        Add Members
      </button>
    );
  }

  const candidates = orgMembers ? inviteCandidates(orgMembers, channelMembers, query) : [];
  return (
    <div className="rounded-lg border border-hair p-2">
      <input
        autoFocus
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        placeholder="Search members..."
        aria-label="Search members..."
        className="h-8 w-full rounded-md border border-hair bg-surface-sunken px-2 text-sm outline-none focus:border-accent"
      />
      {error && <p role="alert" className="mt-2 text-sm text-danger">{error}</p>}
      {orgMembers === null ? (
        <div className="flex justify-center py-3"><Spinner /></div>
      ) : candidates.length === 0 ? (
        <p className="py-3 text-center text-sm text-ink-muted">
          {orgMembers.length === 0 ? inviteEmptyText(0) : inviteCandidates(orgMembers, channelMembers, "").length === 0 ? inviteEmptyText(orgMembers.length) : "No members found"}
        </p>
      ) : (
        <ul aria-label="Organization members" className="mt-2 max-h-56 space-y-0.5 overflow-y-auto">
          {candidates.map((member) => (
            <li key={member.id}>
              <button
                type="button"
                disabled={inviting}
                onClick={() => void invite(member.id)}
                className="flex w-full items-center gap-2 rounded-md px-2 py-1.5 text-left text-sm hover:bg-accent-soft disabled:opacity-50"
              >
                <span className="flex size-7 shrink-0 items-center justify-center rounded-full bg-surface-sunken text-xs font-semibold">{panelInitials(member)}</span>
                <span className="min-w-0 flex-1">
                  <span className="block truncate text-ink">{fullName(member)}</span>
                  <span className="block truncate text-xs text-ink-muted">{member.email}</span>
                </span>
              </button>
            </li>
          ))}
        </ul>
      )}
      <div className="mt-2 flex justify-end">
        <button type="button" onClick={() => setOpen(false)} className="h-8 rounded-md px-2.5 text-sm text-ink-muted hover:bg-accent-soft">
          Cancel
        </button>
      </div>
    </div>
  );
}
