import { Info } from "lucide-react";
import { memo, type ReactNode } from "react";
import type { Channel } from "../../api/chat/channels";
import { avatarColours } from "../avatarColours";
import { sameConversationProps } from "../channelActivity";
import { directMessageName, headerAvatars, memberName, nameInitials, type ListedMember } from "./channelLists";
import { OpenSidebarButton } from "./OpenSidebarButton";
import { useChannelMemberList } from "./useChannelMemberList";

function MemberStack({ members }: { members: readonly ListedMember[] }) {
  const { shown, rest, title, restTitle } = headerAvatars(members);
  if (members.length === 0) return null;
  return (
    <div title={title} aria-label={title} role="img" className="flex shrink-0 items-center">
      {shown.map((member) => {
        const colours = avatarColours(member.id);
        return (
          <span
            key={member.id}
            className="-ml-1.5 flex size-6 items-center justify-center rounded-full border-2 border-surface text-[10px] font-semibold first:ml-0"
            style={{ background: colours.background, color: colours.color }}
          >
            {nameInitials(memberName(member))}
          </span>
        );
      })}
      {rest > 0 && (
        <span title={restTitle} className="-ml-1.5 flex h-6 min-w-6 items-center justify-center rounded-full border-2 border-surface bg-surface-sunken px-1 text-[10px] font-semibold text-ink-muted">
          +{rest}
        </span>
      )}
    </div>
  );
}

// A private channel counts its own members; the workspace's list would count everyone.
function PrivateMemberStack({ channelId }: { channelId: string }) {
  const [state] = useChannelMemberList(channelId, false);
  return <MemberStack members={state.channelId === channelId ? state.members : []} />;
}

/** The conversation's header; a new message, which changes only the record's activity fields, leaves it as drawn. */
export const ChannelHeader = memo(function ChannelHeader({
  channel,
  workspaceMembers,
  pinButton,
  onOpenDetails,
}: {
  channel: Channel;
  workspaceMembers: readonly ListedMember[];
  pinButton: ReactNode;
  onOpenDetails(): void;
}) {
  const description = channel.is_dm ? "" : channel.description?.trim();
  return (
    <header className="flex h-14 shrink-0 items-center gap-3 border-b border-hair px-3 md:px-5">
      <OpenSidebarButton />
      {channel.is_dm ? (
        <h1 className="truncate text-base font-semibold text-ink">{directMessageName(channel)}</h1>
      ) : (
        <h1 className="flex min-w-0 shrink-0 items-baseline gap-1 text-base font-semibold text-ink">
          <span className="text-ink-subtle">#</span> <span className="truncate">{channel.name}</span>
        </h1>
      )}
      {description && <p className="min-w-0 flex-1 truncate text-sm text-ink-muted">{description}</p>}
      <div className="ml-auto flex shrink-0 items-center gap-2">
        {!channel.is_dm &&
          (channel.is_public === false ? (
            <PrivateMemberStack channelId={channel.id} />
          ) : (
            <MemberStack members={workspaceMembers} />
          ))}
        {pinButton}
        <button
          type="button"
          title="Channel details"
          aria-label="Channel details"
          onClick={onOpenDetails}
          className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink"
        >
          <Info className="size-4" strokeWidth={1.75} />
        </button>
      </div>
    </header>
  );
}, sameConversationProps);
