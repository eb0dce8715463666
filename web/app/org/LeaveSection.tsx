import { useStore } from "zustand";
import { Button } from "../ui/Button";
import type { MembersTabStore } from "./membersTabStore";
import { Section } from "./MembersTab";
import { isLastOwner } from "./orgRules";

export function LeaveSection({ store, viewerRole, currentUserId }: { store: MembersTabStore; viewerRole: string; currentUserId: string | null }) {
  const members = useStore(store, (state) => state.members);
  const loaded = useStore(store, (state) => state.membersLoaded);
  const loading = useStore(store, (state) => state.membersLoading);
  const leaving = useStore(store, (state) => state.runningKey === "leave");
  const last = isLastOwner(viewerRole, loaded, members, currentUserId);

  return (
    <Section title="Leave Workspace">
      <p className="text-sm text-ink-muted">
        {last
          ? "You are the last owner of this workspace. Transfer ownership before you can leave."
          : "You can leave this workspace at any time. If you are the last owner, transfer ownership first."}
      </p>
      {last && <p className="text-xs text-ink-muted">Add or promote another owner first, then transfer ownership before leaving.</p>}
      <Button variant="danger" disabled={leaving || loading || last} onClick={() => store.getState().ask({ kind: "leave" })}>
        Leave workspace
      </Button>
    </Section>
  );
}
