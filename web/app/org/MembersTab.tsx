import { useEffect, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { cn } from "../ui/cn";
import { ConfirmAction } from "./ConfirmAction";
import { InviteSection } from "./InviteSection";
import { LeaveSection } from "./LeaveSection";
import { createMembersTabStore } from "./membersTabStore";
import { MembersSection } from "./MembersSection";
import type { OrgSettingsProps } from "./OrgSettingsDialog";
import { isManager } from "./orgRules";
import { AccessRequestsSection, PendingInvitationsSection } from "./ReviewSections";


export function MembersTab(props: OrgSettingsProps) {
  const [store] = useState(() =>
    createMembersTabStore({
      orgId: props.orgId,
      token: props.token,
      role: props.role,
      reloadFrameMembers: props.reloadMembers,
      reloadFrameOrganizations: props.reloadOrganizations,
      leaveOrganization: props.leaveOrganization,
    }),
  );
  useEffect(() => {
    void store.getState().load();
  }, [store]);
  useEffect(() => {
    void store.getState().roleChanged(props.role);
  }, [store, props.role]);
  const notice = useStore(store, (state) => state.notice);
  const manager = isManager(props.role);

  return (
    <div className="space-y-6">
      {notice && (
        <p
          role={notice.destructive ? "alert" : "status"}
          className={cn(
            "rounded-md border px-3 py-2 text-sm",
            notice.destructive ? "border-danger/40 text-danger" : "border-hair text-ink",
          )}
        >
          {notice.text}
        </p>
      )}
      <InviteSection store={store} />
      {manager && <AccessRequestsSection store={store} />}
      {manager && <PendingInvitationsSection store={store} />}
      <MembersSection store={store} viewerRole={props.role} currentUserId={props.currentUserId} />
      <LeaveSection store={store} viewerRole={props.role} currentUserId={props.currentUserId} />
      <ConfirmAction store={store} />
    </div>
  );
}

export function Section({ title, description, children }: { title: string; description?: string; children: ReactNode }) {
  return (
    <section aria-label={title} className="space-y-3">
      <div>
        <h3 className="text-sm font-semibold text-ink">{title}</h3>
        {description && <p className="text-xs text-ink-muted">{description}</p>}
      </div>
      {children}
    </section>
  );
}
