import type { SearchResult } from "../api/chat/search";
import type { PaletteState } from "./paletteStore";
import { rankSwitcher, recentConversations, type RankedItem, type SwitcherItem } from "./switcher";

/** One row of the palette; arrows move over these, Enter acts on the highlighted one. */
export type PaletteEntry =
  | { kind: "switch"; key: string; item: RankedItem }
  | { kind: "search"; key: string; query: string }
  | { kind: "result"; key: string; result: SearchResult };

/**
 * What the palette lists: with nothing typed, the recent conversations; while typing,
 * the switcher's matches and last the entry that searches messages; after that entry
 * was chosen, the message results.
 */
export function paletteEntries(state: Pick<PaletteState, "query" | "mode" | "search">, items: readonly SwitcherItem[]): PaletteEntry[] {
  if (state.mode === "messages") {
    return state.search.results.map((result) => ({ kind: "result", key: `result:${result.kind}:${result.id}`, result }));
  }
  const query = state.query.trim();
  if (!query) return recentConversations(items).map((item) => ({ kind: "switch", key: item.key, item }));
  const entries: PaletteEntry[] = rankSwitcher(items, query).map((item) => ({ kind: "switch", key: item.key, item }));
  entries.push({ kind: "search", key: "search", query });
  return entries;
}

/** Where a message result leads. */
export type ResultDestination =
  | { kind: "message"; channelId: string; messageId: string }
  | { kind: "channel"; channelId: string }
  | { kind: "thread"; channelId: string; parentMessageId: string }
  | { kind: "post"; postId: string };

export function resultDestination(result: SearchResult): ResultDestination | null {
  switch (result.kind) {
    case "message":
    case "file":
      if (!result.channelId) return null;
      // A file whose message is unknown still opens the conversation it was shared in.
      return result.messageId ? { kind: "message", channelId: result.channelId, messageId: result.messageId } : { kind: "channel", channelId: result.channelId };
    case "thread_reply":
      return result.channelId && result.messageId ? { kind: "thread", channelId: result.channelId, parentMessageId: result.messageId } : null;
    case "post":
      return result.postId ? { kind: "post", postId: result.postId } : null;
  }
}

/** Where a result was said: "#general", the other person of a direct conversation, or "Posts". */
export function resultPlace(result: SearchResult, directNames: ReadonlyMap<string, string>): string {
  if (result.kind === "post") return "Posts";
  if (result.isDm) return (result.channelId && directNames.get(result.channelId)) || "Direct message";
  return result.channelName ? `#${result.channelName}` : "";
}
