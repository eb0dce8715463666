import { createStore } from "zustand/vanilla";
import { registerSessionHook } from "../api/session/sessionHooks";

// Whether the palette is open lives outside its chunk: the shortcut and the
// sidebar's search button open it before its code has loaded.
export const paletteOpen = createStore<{ open: boolean }>(() => ({ open: false }));

export function openPalette(): void {
  paletteOpen.setState({ open: true });
}

export function closePalette(): void {
  paletteOpen.setState({ open: false });
}

registerSessionHook("closeFrameDialogs", closePalette);

interface ShortcutEvent {
  key: string;
  metaKey: boolean;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

/** Cmd+K or Ctrl+K, also inside the composer: the palette is reachable from anywhere. */
export function isPaletteShortcut(event: ShortcutEvent): boolean {
  if (event.altKey || event.shiftKey) return false;
  return (event.metaKey || event.ctrlKey) && event.key.toLowerCase() === "k";
}
