import { useEffect, useSyncExternalStore } from "react";
import { useStore } from "zustand";
import { isSidebarShortcut, NARROW_QUERY, sidebarController, type SidebarState } from "./sidebarState";

// Environments without media queries (tests, old engines) count as wide.
const narrowQuery = (): MediaQueryList | null => (typeof window.matchMedia === "function" ? window.matchMedia(NARROW_QUERY) : null);

function subscribeNarrow(onChange: () => void): () => void {
  const query = narrowQuery();
  query?.addEventListener("change", onChange);
  return () => query?.removeEventListener("change", onChange);
}

const readNarrow = () => narrowQuery()?.matches ?? false;

export function useNarrowWindow(): boolean {
  return useSyncExternalStore(subscribeNarrow, readNarrow, () => false);
}

export function useSidebarState<T>(select: (state: SidebarState) => T): T {
  return useStore(sidebarController.store, select);
}

/** Cmd/Ctrl+B anywhere in the window, once per frame. */
export function useSidebarShortcut(): void {
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isSidebarShortcut(event)) return;
      event.preventDefault();
      sidebarController.toggle(readNarrow());
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, []);
}
