import type { Channel } from "../../api/chat/channels";
import { directMessageName } from "../../messaging/authors";
import { ChatArea } from "../../messaging/ChatArea";
import { messageOperations } from "../../messaging/operations/operationsInstance";
import { PinnedButton } from "../../messaging/operations/PinnedButton";
import { useWorkspace } from "./useWorkspace";

/** A direct message is named after the other person; channels carry "#". */
function ChannelTitle({ channel }: { channel: Channel }) {
  if (channel.is_dm) {
    return <h1 className="truncate text-base font-semibold text-ink">{directMessageName(channel)}</h1>;
  }
  return (
    <h1 className="flex min-w-0 items-baseline gap-1 text-base font-semibold text-ink">
      <span className="text-ink-subtle">#</span> <span className="truncate">{channel.name}</span>
    </h1>
  );
}

export interface ChannelPaneProps {
  channel: Channel;
  currentUserId: string | null;
}

/** The open conversation: a slim title bar over the channel view. A channel found gone is handled by the frame. */
export function ChannelPane({ channel, currentUserId }: ChannelPaneProps) {
  const members = useWorkspace((state) => state.members);
  const description = channel.is_dm ? "" : channel.description?.trim();
  return (
    <div className="flex h-full min-h-0 flex-col">
      <header className="flex h-14 shrink-0 items-center gap-3 border-b border-hair px-5">
        <ChannelTitle channel={channel} />
        {description && <p className="min-w-0 truncate text-sm text-ink-muted">{description}</p>}
        <PinnedButton operations={messageOperations} />
      </header>
      <div className="min-h-0 flex-1">
        <ChatArea channel={channel} currentUserId={currentUserId} members={members} />
      </div>
    </div>
  );
}
