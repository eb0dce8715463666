import { useStore } from "zustand";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";
import { Spinner } from "../ui/Spinner";
import type { Confirmation, MembersTabStore } from "./membersTabStore";
import { memberDisplayName } from "./orgRules";

function texts(confirmation: Confirmation): { title: string; text: string; confirm: string } {
  switch (confirmation.kind) {
    case "remove": {
      const name = memberDisplayName(confirmation.member);
      return { title: `Remove ${name}?`, text: `${name} will immediately lose access to this workspace.`, confirm: "Remove member" };
    }
    case "transfer": {
      const name = memberDisplayName(confirmation.member);
      return {
        title: `Transfer ownership to ${name}?`,
        text: `${name} will become the workspace owner, and your role will change to admin.`,
        confirm: "Transfer ownership",
      };
    }
    case "revoke":
      return {
        title: `Revoke invitation for ${confirmation.invitation.invitee_email}?`,
        text: "This invite link will stop working immediately.",
        confirm: "Revoke invitation",
      };
    case "leave":
      return {
        title: "Leave this workspace?",
        text: "You will lose access to this workspace immediately. If it is your current workspace, you will be moved to another active workspace or the recovery screen.",
        confirm: "Leave workspace",
      };
  }
}

export function ConfirmAction({ store }: { store: MembersTabStore }) {
  const confirmation = useStore(store, (state) => state.confirmation);
  const running = useStore(store, (state) => state.runningKey !== null);
  if (!confirmation) return null;
  const { title, text, confirm } = texts(confirmation);
  const { cancelConfirmation, confirm: run } = store.getState();
  return (
    <Dialog open onOpenChange={(open) => !open && cancelConfirmation()} title={title} description={text}>
      <div className="flex justify-end gap-2">
        <Button variant="secondary" disabled={running} onClick={cancelConfirmation}>
          Cancel
        </Button>
        <Button variant="danger" disabled={running} onClick={() => void run()}>
          {running && <Spinner />}
          {confirm}
        </Button>
      </div>
    </Dialog>
  );
}
