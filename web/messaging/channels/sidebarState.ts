import { createStore } from "zustand/vanilla";

/** Windows narrower than this show the sidebar as a sheet. */
export const NARROW_QUERY = "(max-width: 767px)";

export const SIDEBAR_COOKIE = "sidebar_state";
const COOKIE_MAX_AGE = 60 * 60 * 24 * 7;

/** The cookie line for a wide sidebar's open state; written on every change, never read back. */
export function sidebarCookie(open: boolean): string {
  return `${SIDEBAR_COOKIE}=${open}; path=/; max-age=${COOKIE_MAX_AGE}`;
}

export interface SidebarState {
  /** The wide sidebar beside the rail; it starts open. */
  open: boolean;
  /** The narrow window's sheet. */
  sheetOpen: boolean;
}

export interface SidebarHooks {
  writeCookie(line: string): void;
}

const browserHooks: SidebarHooks = {
  writeCookie(line) {
    // Inside the desktop host the page's cookies live in the host's own jar.
    document.cookie = line;
  },
};

export function createSidebarStore(hooks: SidebarHooks = browserHooks) {
  const store = createStore<SidebarState>(() => ({ open: true, sheetOpen: false }));
  const setOpen = (open: boolean) => {
    if (store.getState().open === open) return;
    store.setState({ open });
    hooks.writeCookie(sidebarCookie(open));
  };
  return {
    store,
    setOpen,
    setSheetOpen(sheetOpen: boolean) {
      store.setState({ sheetOpen });
    },
    /** The shortcut's toggle: the sheet on narrow windows, the sidebar on wide ones. */
    toggle(narrow: boolean) {
      if (narrow) store.setState((state) => ({ sheetOpen: !state.sheetOpen }));
      else setOpen(!store.getState().open);
    },
  };
}

export type SidebarController = ReturnType<typeof createSidebarStore>;

export const sidebarController: SidebarController = createSidebarStore();

interface ShortcutEvent {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  defaultPrevented: boolean;
  target: EventTarget | null;
}

function isEditable(target: EventTarget | null): boolean {
  if (typeof Element === "undefined" || !(target instanceof Element)) return false;
  if (target.closest("input, textarea, select, [contenteditable=''], [contenteditable='true']")) return true;
  return target instanceof HTMLElement && target.isContentEditable;
}

/**
 * Cmd/Ctrl+B toggles the sidebar, except where it already means something: the
 * editors' bold (an editable element, or an event a handler already took).
 */
export function isSidebarShortcut(event: ShortcutEvent): boolean {
  if (event.defaultPrevented || event.altKey || event.shiftKey) return false;
  if (!(event.metaKey || event.ctrlKey) || event.key.toLowerCase() !== "b") return false;
  return !isEditable(event.target);
}
