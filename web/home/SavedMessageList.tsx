import type { ReactNode } from "react";
import type { SavedMessage } from "./homeStore";
import { MessagePreview } from "./MessagePreview";
import { formatSavedTime } from "./savedTime";

export interface SavedMessageListProps {
  entries: SavedMessage[];
  emptyTitle: string;
  emptyHint: string;
  emptyIcon: ReactNode;
  label: string;
  onOpen(channelId: string, messageId: string): void;
}

function MessageBody({ entry }: { entry: SavedMessage }) {
  if (entry.deleted) return <p className="text-sm italic text-ink-subtle">Message deleted</p>;
  if (entry.html.trim()) return <MessagePreview html={entry.html} />;
  return <p className="text-sm italic text-ink-subtle">Message unavailable</p>;
}

/** Pins or bookmarks: each entry opens its channel. */
export function SavedMessageList({ entries, emptyTitle, emptyHint, emptyIcon, label, onOpen }: SavedMessageListProps) {
  if (entries.length === 0) {
    return (
      <div className="flex flex-col items-center py-16 text-center">
        <span className="text-ink-subtle">{emptyIcon}</span>
        <p className="mt-3 text-sm font-medium text-ink">{emptyTitle}</p>
        <p className="mt-1 text-sm text-ink-muted">{emptyHint}</p>
      </div>
    );
  }
  return (
    <ul aria-label={label} className="flex flex-col gap-2">
      {entries.map((entry) => (
        <li key={entry.key}>
          <button
            type="button"
            onClick={() => onOpen(entry.channelId, entry.messageId)}
            className="w-full rounded-lg border border-hair bg-surface p-3 text-left transition-colors hover:bg-message-hover"
          >
            <div className="mb-1 flex items-center gap-2 text-xs text-ink-muted">
              <span className="font-medium text-ink">#{entry.channelName}</span>
              <span>{formatSavedTime(entry.time)}</span>
            </div>
            <MessageBody entry={entry} />
          </button>
        </li>
      ))}
    </ul>
  );
}
