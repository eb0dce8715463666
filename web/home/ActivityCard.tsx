import { AtSign, Hash, Heart, Reply, Tag, User, type LucideIcon } from "lucide-react";
import { avatarColours } from "../messaging/avatarColours";
import type { ActivityEntry, ActivityKind } from "./activityEntry";
import { actionText, nameInitials, placeLabel } from "./activityFeed";
import { MessagePreview } from "./MessagePreview";

interface KindStyle {
  icon: LucideIcon;
  label: string;
  badge: string;
}

const MENTION: KindStyle = { icon: AtSign, label: "Mention", badge: "bg-blue-500" };
const KIND_STYLES: Record<ActivityKind, KindStyle> = {
  mention: MENTION,
  channel_mention: MENTION,
  here_mention: MENTION,
  reaction: { icon: Heart, label: "Reaction", badge: "bg-rose-500" },
  thread_reply: { icon: Reply, label: "Thread reply", badge: "bg-green-600" },
  keyword: { icon: Tag, label: "Keyword match", badge: "bg-amber-500" },
};

export function ActivityCard({ entry, onOpen }: { entry: ActivityEntry; onOpen(channelId: string, messageId?: string): void }) {
  const style = KIND_STYLES[entry.kind];
  const colours = avatarColours(entry.actorUserId);
  const BadgeIcon = style.icon;
  const PlaceIcon = entry.isDm ? User : Hash;
  return (
    <button
      type="button"
      data-activity-id={entry.id}
      onClick={() => onOpen(entry.channelId, entry.messageId ?? undefined)}
      className="flex w-full gap-3 rounded-lg border border-hair bg-surface p-3 text-left transition-colors hover:bg-message-hover"
    >
      <span className="relative shrink-0">
        <span
          aria-hidden="true"
          style={{ background: colours.background, color: colours.color }}
          className="inline-flex size-9 items-center justify-center rounded-md text-sm font-semibold"
        >
          {nameInitials(entry.actorName)}
        </span>
        <span className={`absolute -bottom-1 -right-1 inline-flex size-4 items-center justify-center rounded-full text-white ring-2 ring-surface ${style.badge}`}>
          <BadgeIcon className="size-2.5" strokeWidth={1.75} aria-hidden="true" />
        </span>
      </span>
      <span className="min-w-0 flex-1">
        <span className="flex flex-wrap items-center gap-x-1.5 text-sm">
          <span className="font-semibold text-ink">{entry.actorName}</span>
          <span className="text-ink-muted">{actionText(entry)}</span>
          <span className="inline-flex items-center gap-0.5 text-xs text-ink-muted">
            <PlaceIcon className="size-3" strokeWidth={1.75} aria-hidden="true" />
            {placeLabel(entry)}
          </span>
          {entry.unread && <span role="img" aria-label="Unread activity" className="size-2 rounded-full bg-danger" />}
        </span>
        <MessagePreview html={entry.previewText} className="mt-1 text-ink-muted" />
        <span className="mt-1 block text-xs text-ink-subtle">
          {style.label} · {entry.timeLabel}
        </span>
      </span>
    </button>
  );
}
