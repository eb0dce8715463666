import { lazy, Suspense } from "react";
import { useStore } from "zustand";
import { sessionStore } from "../../api/session/sessionState";
import { tokenOrgId } from "../../api/session/tokens";
import { frameDialogs } from "./frameDialogs";
import { useSidebarData } from "./SidebarData";
import { useFrameDialogs } from "./useFrameDialogs";

// The form and its validation load on first use.
const CreateChannelDialog = lazy(() => import("../../messaging/channels/CreateChannelDialog"));

export function CreateChannelMount() {
  const open = useFrameDialogs((state) => state.channelCreation);
  const token = useStore(sessionStore, (state) => state.token);
  const { handleChannelCreated } = useSidebarData();
  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <CreateChannelDialog
        open
        token={token}
        orgId={tokenOrgId(token)}
        onOpenChange={(next) => frameDialogs.setState({ channelCreation: next })}
        onCreated={handleChannelCreated}
      />
    </Suspense>
  );
}
