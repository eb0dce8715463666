import { useCallback, useMemo, useState } from "react";
import { CallBanner, StartCallButtons } from "../../calls/CallControls";
import { useChannelCallRefresh } from "../../calls/useChannelCallRefresh";
import type { Channel } from "../../api/chat/channels";
import { ChannelHeader } from "../../messaging/channels/ChannelHeader";
import { ChannelInfoPanel } from "../../messaging/channels/ChannelInfoPanel";
import { ChatArea } from "../../messaging/ChatArea";
import { messageOperations } from "../../messaging/operations/operationsInstance";
import { PinnedButton } from "../../messaging/operations/PinnedButton";
import { useSidebarData } from "./SidebarData";
import { useWorkspace } from "./useWorkspace";

export interface ChannelPaneProps {
  channel: Channel;
  currentUserId: string | null;
}

/** The open conversation: its header over the channel view, the information panel beside it. A channel found gone is handled by the frame. */
export function ChannelPane({ channel, currentUserId }: ChannelPaneProps) {
  const members = useWorkspace((state) => state.members);
  const { handleChannelUpdated, handleChannelDeleted } = useSidebarData();
  const [detailsOpen, setDetailsOpen] = useState(false);
  useChannelCallRefresh(channel.id);
  // Kept between renders, so that the header is not drawn again for a new message.
  const pinButton = useMemo(
    () => (
      <>
        <PinnedButton operations={messageOperations} />
        <StartCallButtons channelId={channel.id} />
      </>
    ),
    [channel.id],
  );
  const toggleDetails = useCallback(() => setDetailsOpen((open) => !open), []);
  return (
    <div className="flex h-full min-h-0">
      <div className="flex min-w-0 flex-1 flex-col">
        <ChannelHeader
          channel={channel}
          workspaceMembers={members}
          pinButton={pinButton}
          onOpenDetails={toggleDetails}
        />
        <CallBanner channelId={channel.id} />
        <div className="min-h-0 flex-1">
          <ChatArea channel={channel} currentUserId={currentUserId} members={members} />
        </div>
      </div>
      {detailsOpen && (
        <ChannelInfoPanel
          channel={channel}
          onClose={() => setDetailsOpen(false)}
          actions={{
            updated: handleChannelUpdated,
            deleted: (gone) => {
              setDetailsOpen(false);
              handleChannelDeleted(gone);
            },
          }}
        />
      )}
    </div>
  );
}
