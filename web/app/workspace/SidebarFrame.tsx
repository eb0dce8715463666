import * as RadixDialog from "@radix-ui/react-dialog";
import { PanelLeftOpen } from "lucide-react";
import { sidebarController } from "../../messaging/channels/sidebarState";
import { useNarrowWindow, useSidebarShortcut, useSidebarState } from "../../messaging/channels/useSidebarShortcut";
import { cn } from "../ui/cn";
import { Sidebar } from "./Sidebar";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";

/**
 * Wide windows: 280 px beside the rail, folded off-canvas and back. Narrow ones: a
 * sheet from the left, opened by "Open sidebar" or the shortcut.
 */
export function SidebarFrame({ navigation, activeOrgId }: { navigation: WorkspaceNavigation; activeOrgId: string | null }) {
  useSidebarShortcut();
  const narrow = useNarrowWindow();
  const open = useSidebarState((state) => state.open);
  const sheetOpen = useSidebarState((state) => state.sheetOpen);
  return (
    <>
      <div
        data-state={open ? "open" : "closed"}
        className={cn(
          "relative hidden shrink-0 overflow-hidden transition-[width] duration-200 ease-out md:flex",
          open ? "w-[280px]" : "w-0",
        )}
      >
        <div
          className={cn("absolute inset-y-0 left-0 flex w-[280px] transition-[transform,visibility] duration-200", !open && "invisible -translate-x-full")}
          inert={!open}
        >
          {!narrow && <Sidebar navigation={navigation} activeOrgId={activeOrgId} onCollapse={() => sidebarController.setOpen(false)} />}
        </div>
      </div>
      {!narrow && !open && (
        <button
          type="button"
          title="Expand sidebar"
          aria-label="Expand sidebar"
          onClick={() => sidebarController.setOpen(true)}
          className="absolute bottom-3 left-3 z-20 hidden size-8 items-center justify-center rounded-md border border-hair bg-surface text-ink-muted shadow-sm hover:text-ink md:flex"
        >
          <PanelLeftOpen className="size-4" strokeWidth={1.75} />
        </button>
      )}
      <RadixDialog.Root open={narrow && sheetOpen} onOpenChange={(next) => sidebarController.setSheetOpen(next)}>
        <RadixDialog.Portal>
          <RadixDialog.Overlay className="fixed inset-0 z-40 bg-black/40 md:hidden" />
          <RadixDialog.Content
            aria-describedby={undefined}
            className="fixed inset-y-0 left-0 z-50 flex w-[18rem] max-w-full bg-surface shadow-popover md:hidden"
          >
            <RadixDialog.Title className="sr-only">Sidebar</RadixDialog.Title>
            <Sidebar navigation={navigation} activeOrgId={activeOrgId} />
          </RadixDialog.Content>
        </RadixDialog.Portal>
      </RadixDialog.Root>
    </>
  );
}
