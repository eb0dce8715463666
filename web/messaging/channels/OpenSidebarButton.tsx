import { PanelLeft } from "lucide-react";
import { cn } from "../../app/ui/cn";
import { sidebarController } from "./sidebarState";

/** Narrow windows only: the way back to the sidebar from any content view. */
export function OpenSidebarButton({ className }: { className?: string }) {
  return (
    <button
      type="button"
      title="Open sidebar"
      aria-label="Open sidebar"
      onClick={() => sidebarController.setSheetOpen(true)}
      className={cn("flex size-8 shrink-0 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink md:hidden", className)}
    >
      <PanelLeft className="size-4" strokeWidth={1.75} />
    </button>
  );
}
