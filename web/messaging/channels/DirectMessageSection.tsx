import { memo, useMemo } from "react";
import type { Channel } from "../../api/chat/channels";
import { cn } from "../../app/ui/cn";
import { avatarColours } from "../avatarColours";
import { normalisePresence, type PresenceValue } from "../presence";
import { PresenceDot } from "../PresenceDot";
import { directMessageColourKey, directMessageName, fullName, membersWithoutDirectMessage, type ListedMember } from "./channelLists";
import { rowClass, SidebarSection, UnreadBadge } from "./SidebarSection";

function LetterAvatar({ name, colourKey }: { name: string; colourKey: string }) {
  const colours = avatarColours(colourKey);
  return (
    <span
      aria-hidden="true"
      className="flex size-5 shrink-0 items-center justify-center rounded text-[11px] font-semibold"
      style={{ background: colours.background, color: colours.color }}
    >
      {name.charAt(0).toUpperCase()}
    </span>
  );
}

const DirectMessageRow = memo(function DirectMessageRow({
  channel,
  colourKey,
  presence,
  active,
  onSelect,
}: {
  channel: Channel;
  colourKey: string;
  presence: PresenceValue;
  active: boolean;
  onSelect(channelId: string): void;
}) {
  const name = directMessageName(channel);
  const unread = channel.unread_count ?? 0;
  return (
    <li>
      <button
        type="button"
        aria-label={name}
        aria-current={active ? "page" : undefined}
        data-dm-id={channel.id}
        data-unread={unread > 0 ? unread : undefined}
        onClick={() => onSelect(channel.id)}
        className={rowClass(active, unread > 0)}
      >
        <LetterAvatar name={name} colourKey={colourKey} />
        <PresenceDot presence={presence} />
        <span className="min-w-0 flex-1 truncate">{name}</span>
        {unread > 0 && !active && <UnreadBadge count={unread} />}
      </button>
    </li>
  );
});

const MemberRow = memo(function MemberRow({
  member,
  presence,
  onStart,
}: {
  member: ListedMember;
  presence: PresenceValue;
  onStart(memberId: string): void;
}) {
  const name = fullName(member);
  return (
    <li>
      <button type="button" aria-label={name} data-member-id={member.id} onClick={() => onStart(member.id)} className={cn(rowClass(false, false), "opacity-60 hover:opacity-100")}>
        <LetterAvatar name={name || (member.email ?? "")} colourKey={member.id} />
        <PresenceDot presence={presence} />
        <span className="min-w-0 flex-1 truncate">{name}</span>
      </button>
    </li>
  );
});

const emailKey = (email: string | null | undefined) => (email ?? "").trim().toLowerCase();

export function DirectMessageSection({
  directMessages,
  members,
  currentUserId,
  activeId,
  onSelect,
  onStart,
}: {
  directMessages: readonly Channel[];
  members: readonly ListedMember[];
  currentUserId: string | null;
  activeId: string | null;
  onSelect(channelId: string): void;
  onStart(memberId: string): void;
}) {
  const byEmail = useMemo(() => {
    const map = new Map<string, ListedMember>();
    for (const member of members) {
      const key = emailKey(member.email);
      if (key && !map.has(key)) map.set(key, member);
    }
    return map;
  }, [members]);
  const others = useMemo(
    () => membersWithoutDirectMessage(members, directMessages, currentUserId),
    [members, directMessages, currentUserId],
  );
  return (
    <SidebarSection title="Direct messages">
      {directMessages.map((channel) => {
        const partner = byEmail.get(emailKey(channel.dm_other_user_email));
        return (
          <DirectMessageRow
            key={channel.id}
            channel={channel}
            colourKey={directMessageColourKey(channel, partner)}
            presence={normalisePresence(partner?.presence)}
            active={channel.id === activeId}
            onSelect={onSelect}
          />
        );
      })}
      {others.map((member) => (
        <MemberRow key={member.id} member={member} presence={normalisePresence(member.presence)} onStart={onStart} />
      ))}
    </SidebarSection>
  );
}
