import { createContext, useContext } from "react";
import { useStore } from "zustand";
import type { ChatMember } from "../authors";
import { BookmarkStore } from "./bookmarkStore";
import { HoverStore } from "./hoverStore";
import type { MessageOperations } from "./messageOperations";
import { PinStore } from "./pinStore";

export interface MessageOperationsScope {
  operations: MessageOperations;
  currentUserId: string | null;
  members: ReadonlyMap<string, ChatMember>;
}

export const MessageOperationsContext = createContext<MessageOperationsScope | null>(null);

/** Items outside a channel view (tests, previews) draw without actions. */
export function useMessageOperations(): MessageOperationsScope | null {
  return useContext(MessageOperationsContext);
}

// Stand-ins that never change, so the hooks below run the same way without a scope.
const idleHover = new HoverStore();
const idlePins = new PinStore({ fetchChannelPins: async () => [] });
const idleBookmarks = new BookmarkStore({
  fetchChannelBookmarks: async () => [],
  fetchAllBookmarks: async () => [],
  addBookmark: async () => {},
  deleteBookmark: async () => {},
});

/** Each item selects only its own flags, so a hover or pin redraws the items it touches, not the list. */
export function useItemFlags(messageId: string): { hovered: boolean; editing: boolean; pinned: boolean; bookmarked: boolean } {
  const scope = useMessageOperations();
  const ops = scope?.operations;
  const hovered = useStore((ops?.hover ?? idleHover).state, (s) => s.hoveredId === messageId);
  const editing = useStore((ops?.hover ?? idleHover).state, (s) => s.editingId === messageId);
  const pinned = useStore((ops?.pins ?? idlePins).state, (s) => s.pins.some((pin) => pin.message_id === messageId));
  const bookmarked = useStore((ops?.bookmarks ?? idleBookmarks).state, (s) => s.ids.has(messageId));
  return { hovered, editing, pinned, bookmarked };
}
