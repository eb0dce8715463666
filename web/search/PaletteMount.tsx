import { lazy, Suspense, useEffect } from "react";
import { useStore } from "zustand";
import type { WorkspaceNavigation } from "../app/workspace/useWorkspaceSelection";
import { closePalette, isPaletteShortcut, paletteOpen } from "./paletteOpen";

// The palette's code loads the first time it opens, never with the workspace's first screen.
const CommandPalette = lazy(() => import("./CommandPalette"));

/** Cmd/Ctrl+K anywhere in the workspace opens the palette (and closes it again). */
export function PaletteMount({ navigation, orgId }: { navigation: WorkspaceNavigation; orgId: string | null }) {
  const open = useStore(paletteOpen, (state) => state.open);

  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      if (!isPaletteShortcut(event)) return;
      // Taken before the editors see it: inside the composer too, the key means the palette.
      event.preventDefault();
      event.stopPropagation();
      paletteOpen.setState((state) => ({ open: !state.open }));
    };
    window.addEventListener("keydown", onKeyDown, { capture: true });
    return () => {
      window.removeEventListener("keydown", onKeyDown, { capture: true });
      closePalette();
    };
  }, []);

  if (!open) return null;
  return (
    <Suspense fallback={null}>
      <CommandPalette navigation={navigation} orgId={orgId} onClose={closePalette} />
    </Suspense>
  );
}
