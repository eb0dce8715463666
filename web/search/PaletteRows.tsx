import { format } from "date-fns";
import {
  AtSign,
  Bell,
  Blocks,
  FileText,
  Folder,
  Hash,
  House,
  MessageSquare,
  MessagesSquare,
  Paperclip,
  Search,
  SquareKanban,
  UserPlus,
  type LucideIcon,
} from "lucide-react";
import type { SearchResult, SearchResultKind } from "../api/chat/search";
import { cn } from "../app/ui/cn";
import type { PaletteEntry } from "./paletteEntries";
import { positionParts, snippetParts, type SnippetPart } from "./snippet";
import type { RankedItem, SwitcherTarget } from "./switcher";

/** Matched stretches as text nodes inside <mark>: never markup from the service. */
function Marked({ parts }: { parts: SnippetPart[] }) {
  return (
    <>
      {parts.map((part, index) =>
        part.match ? (
          <mark key={index} className="rounded-sm bg-highlight-soft px-px text-ink">
            {part.text}
          </mark>
        ) : (
          <span key={index}>{part.text}</span>
        ),
      )}
    </>
  );
}

const VIEW_ICONS: Record<string, LucideIcon> = { home: House, activity: Bell, tasks: SquareKanban, files: Folder, apps: Blocks };

function targetIcon(target: SwitcherTarget): LucideIcon {
  switch (target.kind) {
    case "channel":
      return Hash;
    case "direct":
      return AtSign;
    case "person":
      return UserPlus;
    case "view":
      return VIEW_ICONS[target.view] ?? House;
  }
}

const KIND_ICONS: Record<SearchResultKind, LucideIcon> = {
  message: MessageSquare,
  thread_reply: MessagesSquare,
  post: FileText,
  file: Paperclip,
};

const KIND_TEXT: Record<SearchResultKind, string> = {
  message: "Message",
  thread_reply: "Thread reply",
  post: "Post",
  file: "File",
};

function resultTime(timestamp: number): string {
  return timestamp > 0 ? format(new Date(timestamp), "MMM d, yyyy HH:mm") : "";
}

function SwitcherRow({ item }: { item: RankedItem }) {
  const Icon = targetIcon(item.target);
  const hint = item.target.kind === "person" ? "Start a conversation" : item.target.kind === "view" ? "View" : item.detail;
  return (
    <>
      <Icon className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
      <span className="truncate text-ink">
        <Marked parts={positionParts(item.label, item.positions)} />
      </span>
      {hint && <span className="ml-auto truncate pl-3 text-xs text-ink-subtle">{hint}</span>}
    </>
  );
}

function ResultRow({ result, place }: { result: SearchResult; place: string }) {
  const Icon = KIND_ICONS[result.kind];
  return (
    <>
      <Icon className="mt-0.5 size-4 shrink-0 self-start text-ink-muted" strokeWidth={1.75} aria-label={KIND_TEXT[result.kind]} />
      <span className="min-w-0 flex-1">
        <span className="flex items-baseline gap-2 text-xs text-ink-muted">
          {place && <span className="truncate font-medium text-ink">{place}</span>}
          {result.authorName && <span className="truncate">{result.authorName}</span>}
          <time className="ml-auto shrink-0 text-ink-subtle" dateTime={result.createdAt > 0 ? new Date(result.createdAt).toISOString() : undefined}>
            {resultTime(result.createdAt)}
          </time>
        </span>
        {result.title && (result.kind === "post" || result.kind === "file") && (
          <span className="mt-0.5 block truncate text-sm font-medium text-ink">{result.title}</span>
        )}
        <span className="mt-0.5 line-clamp-2 text-sm text-ink">
          <Marked parts={snippetParts(result.snippet, result.ranges)} />
        </span>
      </span>
    </>
  );
}

function SearchRow({ query }: { query: string }) {
  return (
    <>
      <Search className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} aria-hidden="true" />
      <span className="truncate text-ink">
        Search messages for <span className="font-semibold">{query}</span>
      </span>
    </>
  );
}

export function PaletteRow({
  entry,
  id,
  active,
  placeOf,
  onPoint,
  onChoose,
}: {
  entry: PaletteEntry;
  id: string;
  /** Where a result was said: "#general", the other person of a direct conversation, "Posts". */
  placeOf(result: SearchResult): string;
  active: boolean;
  onPoint(): void;
  onChoose(): void;
}) {
  return (
    <li
      id={id}
      role="option"
      aria-selected={active}
      data-entry={entry.kind}
      onMouseMove={onPoint}
      onMouseDown={(event) => event.preventDefault()}
      onClick={onChoose}
      className={cn(
        "flex cursor-pointer items-center gap-2.5 rounded-md px-2.5 text-sm",
        entry.kind === "result" ? "py-2" : "h-9",
        active && "bg-accent-soft",
      )}
    >
      {entry.kind === "switch" && <SwitcherRow item={entry.item} />}
      {entry.kind === "search" && <SearchRow query={entry.query} />}
      {entry.kind === "result" && <ResultRow result={entry.result} place={placeOf(entry.result)} />}
    </li>
  );
}
