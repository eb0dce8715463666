import { Plus } from "lucide-react";
import { memo } from "react";
import { cn } from "../ui/cn";
import { Tooltip } from "../ui/Tooltip";
import logoMark from "../../assets/logo-mark.svg";
import { openFrameDialog } from "./frameDialogs";
import { initialsOf, orgTileColor } from "./orgTiles";
import { ProfileMenu } from "./ProfileMenu";
import { handleOrgSwitch } from "./orgSwitch";
import { useWorkspace } from "./useWorkspace";

export interface OrganizationRailProps {
  activeOrgId: string | null;
  /** The narrow-window copy inside the sidebar has no add tile. */
  compact?: boolean;
  className?: string;
}

// The rail changes with the organizations only: a channel switch re-renders the page
// around it and must not redraw its tiles and tooltips.
export const OrganizationRail = memo(function OrganizationRail({ activeOrgId, compact = false, className }: OrganizationRailProps) {
  const orgs = useWorkspace((state) => state.orgs);
  return (
    <nav
      aria-label="Organizations"
      className={cn("flex shrink-0 flex-col items-center gap-2 bg-background-app py-3", compact ? "w-full flex-row px-3 py-2" : "w-[72px]", className)}
    >
      <div className="flex size-[38px] items-center justify-center rounded-lg bg-[#040404]">
        <img src={logoMark} alt="Corvane" className="size-6" />
      </div>
      <div className={cn("my-1 h-px w-8 bg-hair", compact && "hidden")} />
      {orgs.map((org, index) => (
        <Tooltip key={org.id} content={org.name}>
          <button
            type="button"
            aria-label={`Switch to ${org.name}`}
            aria-current={org.id === activeOrgId ? "true" : undefined}
            onClick={() => void handleOrgSwitch(org.id)}
            style={{ backgroundColor: orgTileColor(index, org.id, org.name) }}
            className={cn(
              "flex size-11 shrink-0 items-center justify-center rounded-xl text-sm font-semibold text-white transition-transform hover:scale-105",
              org.id === activeOrgId && "ring-2 ring-inset ring-white/80 shadow-[0_0_0_2px_var(--accent)]",
            )}
          >
            {initialsOf(org.name)}
          </button>
        </Tooltip>
      ))}
      {!compact && (
        <Tooltip content="Add Organization">
          <button
            type="button"
            aria-label="Add organization"
            onClick={() => openFrameDialog({ orgCreation: true })}
            className="flex size-11 items-center justify-center rounded-xl border-2 border-dashed border-hair-strong text-ink-muted hover:border-ink-subtle hover:text-ink"
          >
            <Plus className="size-5" strokeWidth={1.75} />
          </button>
        </Tooltip>
      )}
      <div className="flex-1" />
      <ProfileMenu />
    </nav>
  );
});
