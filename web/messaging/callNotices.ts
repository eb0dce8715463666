import type { Message } from "./messageTypes";
import { plainTextOf } from "./plainText";

export type CallMedia = "audio" | "video";

export type CallNotice =
  | { kind: "started"; media: CallMedia }
  | { kind: "ended"; duration: string | null }
  | { kind: "declined" | "missed" | "joined" | "left" | "cancelled" };

const STARTED = /^Started an? (audio|video) call\.?$/i;
const ENDED = /^Call ended(?:\.|\s)*(?:(?:·|-|after)\s*((?:\d+h\s*)?(?:\d+m\s*)?\d+s))?\.?$/i;
const OTHERS: ReadonlyArray<[RegExp, "declined" | "missed" | "joined" | "left" | "cancelled"]> = [
  [/^(Declined the call|Call declined)\.?$/i, "declined"],
  [/^(Call missed|Missed the call)\.?$/i, "missed"],
  [/^(Joined the call|Call joined)\.?$/i, "joined"],
  [/^(Left the call|Call left)\.?$/i, "left"],
  [/^(Cancelled the call|Canceled the call|Call cancelled|Call canceled)\.?$/i, "cancelled"],
];

const MENTIONS_CALL = /call/i;

/** Recognises the plain messages the services post about calls; null for anything else. */
export function classifyCallNotice(html: string): CallNotice | null {
  // Every notice names the call, and a tag between its letters would break the word in
  // the plain text too: most messages are ruled out here without being stripped of tags.
  if (!MENTIONS_CALL.test(html)) return null;
  const text = plainTextOf(html);
  const started = STARTED.exec(text);
  if (started) return { kind: "started", media: (started[1] as string).toLowerCase() as CallMedia };
  const ended = ENDED.exec(text);
  if (ended) return { kind: "ended", duration: ended[1] ? ended[1].replace(/\s+/g, " ").trim() : null };
  for (const [pattern, kind] of OTHERS) if (pattern.test(text)) return { kind };
  return null;
}

/** "1h 2m 5s", "4m 0s", "42s"; null for less than a second. */
export function formatCallDuration(milliseconds: number): string | null {
  const total = Math.max(0, Math.floor(milliseconds / 1000));
  if (total === 0) return null;
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  const seconds = total % 60;
  if (hours > 0) return `${hours}h ${minutes}m ${seconds}s`;
  if (minutes > 0) return `${minutes}m ${seconds}s`;
  return `${seconds}s`;
}

export interface CallCardInfo {
  /** "start" cards stand for a call; an "end" card is an end notice with no start before it. */
  role: "start" | "end";
  media: CallMedia | null;
  ended: boolean;
  durationLabel: string | null;
}

export interface DisplayItem {
  message: Message;
  call: CallCardInfo | null;
}

// Message records are replaced, never changed, when they are edited: keyed by the record,
// a long channel classifies only its new or changed messages on each change.
const notices = new WeakMap<Message, CallNotice | null>();

function noticeOf(message: Message): CallNotice | null {
  let notice = notices.get(message);
  if (notice === undefined) {
    notice = classifyCallNotice(message.text);
    notices.set(message, notice);
  }
  return notice;
}

/**
 * Folds call notices into cards: a start notice becomes the card, its end marks it ended
 * (with the stated or computed duration) and disappears, and the chatter in between is
 * hidden. Other messages pass through unchanged.
 */
export function foldCallNotices(messages: readonly Message[]): DisplayItem[] {
  const items: DisplayItem[] = [];
  let open: { card: CallCardInfo; startedAt: number } | null = null;
  for (const message of messages) {
    const notice = message.deleted ? null : noticeOf(message);
    if (!notice) {
      items.push({ message, call: null });
      continue;
    }
    switch (notice.kind) {
      case "started": {
        const card: CallCardInfo = { role: "start", media: notice.media, ended: false, durationLabel: null };
        items.push({ message, call: card });
        open = { card, startedAt: message.timestamp };
        break;
      }
      case "ended":
        if (open) {
          open.card.ended = true;
          open.card.durationLabel = notice.duration ?? formatCallDuration(message.timestamp - open.startedAt);
          open = null;
        } else {
          items.push({ message, call: { role: "end", media: null, ended: true, durationLabel: notice.duration } });
        }
        break;
      case "cancelled":
      case "missed":
        if (open) open.card.ended = true;
        open = null;
        break;
      default:
        break;
    }
  }
  return items;
}
