import { Crown, Shield, User } from "lucide-react";
import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";
import type { OrgMember } from "./orgAdminApi";
import type { MembersTabStore } from "./membersTabStore";
import { Section } from "./MembersTab";
import { initials, memberActions, memberDisplayName, roleLabel, type MemberAction } from "./orgRules";

const roleIcons = { owner: Crown, admin: Shield, member: User } as const;

const actionLabels: Record<MemberAction, string> = {
  makeAdmin: "Make admin",
  makeMember: "Make member",
  transfer: "Transfer ownership",
  remove: "Remove",
};

function actionKey(action: MemberAction, member: OrgMember): string {
  if (action === "makeAdmin" || action === "makeMember") return `role:${member.id}`;
  return `${action}:${member.id}`;
}

export function MembersSection({ store, viewerRole, currentUserId }: { store: MembersTabStore; viewerRole: string; currentUserId: string | null }) {
  const members = useStore(store, (state) => state.members);
  const loading = useStore(store, (state) => state.membersLoading);
  const runningKey = useStore(store, (state) => state.runningKey);
  const { changeRole, ask } = store.getState();

  const runAction = (action: MemberAction, member: OrgMember) => {
    if (action === "makeAdmin") void changeRole(member, "admin");
    else if (action === "makeMember") void changeRole(member, "member");
    else ask({ kind: action, member });
  };

  return (
    <Section title="Workspace Members" description="Manage roles, removals, and ownership transfer.">
      {loading && members.length === 0 ? (
        <Spinner />
      ) : members.length === 0 ? (
        <p className="text-sm text-ink-muted">No members found.</p>
      ) : (
        <ul className="space-y-2">
          {members.map((member) => {
            const self = member.id === currentUserId;
            const RoleIcon = roleIcons[member.role as keyof typeof roleIcons] ?? User;
            return (
              <li key={member.id} data-member-email={member.email} className="flex flex-wrap items-center gap-3 rounded-md border border-hair px-3 py-2">
                <span className="flex size-8 shrink-0 items-center justify-center rounded-full bg-accent-soft text-xs font-semibold text-ink">
                  {initials(member)}
                </span>
                <div className="min-w-0 flex-1">
                  <p className="flex items-center gap-1.5 text-sm text-ink">
                    <span className="truncate">{memberDisplayName(member)}</span>
                    {self && <span className="rounded-full bg-surface-sunken px-1.5 text-xs text-ink-muted">You</span>}
                    <span className="inline-flex items-center gap-1 rounded-full border border-hair px-1.5 text-xs text-ink-muted" data-role-tag>
                      <RoleIcon className="size-3" strokeWidth={1.75} />
                      {roleLabel(member.role)}
                    </span>
                  </p>
                  <p className="truncate text-xs text-ink-muted">{member.email}</p>
                </div>
                <div className="flex gap-1.5">
                  {memberActions(viewerRole, member.role, self).map((action) => (
                    <Button
                      key={action}
                      variant={action === "remove" ? "danger" : "secondary"}
                      className="h-8 px-2.5 text-xs"
                      disabled={runningKey !== null}
                      onClick={() => runAction(action, member)}
                    >
                      {runningKey === actionKey(action, member) && <Spinner />}
                      {actionLabels[action]}
                    </Button>
                  ))}
                </div>
              </li>
            );
          })}
        </ul>
      )}
    </Section>
  );
}
