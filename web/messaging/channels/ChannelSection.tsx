import { Hash, Lock, Plus } from "lucide-react";
import { memo } from "react";
import type { Channel } from "../../api/chat/channels";
import { rowClass, SidebarSection, UnreadBadge } from "./SidebarSection";

const ChannelRow = memo(function ChannelRow({
  channel,
  active,
  onSelect,
}: {
  channel: Channel;
  active: boolean;
  onSelect(channelId: string): void;
}) {
  const unread = channel.unread_count ?? 0;
  const Icon = channel.is_public === false ? Lock : Hash;
  return (
    <li>
      <button
        type="button"
        aria-label={channel.name}
        aria-current={active ? "page" : undefined}
        data-unread={unread > 0 ? unread : undefined}
        onClick={() => onSelect(channel.id)}
        className={rowClass(active, unread > 0)}
      >
        <Icon className="size-4 shrink-0" strokeWidth={1.75} />
        <span className="min-w-0 flex-1 truncate">{channel.name}</span>
        {unread > 0 && !active && <UnreadBadge count={unread} />}
      </button>
    </li>
  );
});

export function ChannelSection({
  channels,
  activeId,
  onSelect,
  onCreate,
}: {
  channels: readonly Channel[];
  activeId: string | null;
  onSelect(channelId: string): void;
  onCreate(): void;
}) {
  return (
    <SidebarSection title="Channels" addLabel="Create channel" onAdd={onCreate}>
      {channels.map((channel) => (
        <ChannelRow key={channel.id} channel={channel} active={channel.id === activeId} onSelect={onSelect} />
      ))}
      <li>
        <button type="button" onClick={onCreate} className={rowClass(false, false)}>
          <Plus className="size-4 shrink-0" strokeWidth={1.75} />
          <span className="truncate">Add channels</span>
        </button>
      </li>
    </SidebarSection>
  );
}
