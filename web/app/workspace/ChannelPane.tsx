import { useState } from "react";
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
  return (
    <div className="flex h-full min-h-0">
      <div className="flex min-w-0 flex-1 flex-col">
        <ChannelHeader
          channel={channel}
          workspaceMembers={members}
          pinButton={
            <>
              <PinnedButton operations={messageOperations} />
              <StartCallButtons channelId={channel.id} />
            </>
          }
          onOpenDetails={() => setDetailsOpen((open) => !open)}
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
