import * as DropdownMenu from "@radix-ui/react-dropdown-menu";
import { Bell, Blocks, ChevronDown, Folder, House, Mail, Moon, Search, SquareKanban, Sun, type LucideIcon } from "lucide-react";
import { openPalette } from "../../search/paletteOpen";
import { cn } from "../ui/cn";
import { openFrameDialog } from "./frameDialogs";
import { orgMenuLetter } from "./orgTiles";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";
import { useWorkspace } from "./useWorkspace";
import { workspaceActions } from "./workspaceStore";

const itemClass = "flex h-9 cursor-pointer items-center rounded-md px-2.5 text-sm text-ink outline-none data-[highlighted]:bg-accent-soft";

function OrganizationMenu() {
  const orgName = useWorkspace((state) => state.orgName);
  return (
    <DropdownMenu.Root>
      <DropdownMenu.Trigger asChild>
        <button type="button" className="flex min-w-0 items-center gap-1 rounded-md px-1.5 py-1 text-sm font-semibold text-ink hover:bg-accent-soft">
          <span className="max-w-[150px] truncate">{orgName}</span>
          <ChevronDown className="size-4 shrink-0 text-ink-muted" strokeWidth={1.75} />
        </button>
      </DropdownMenu.Trigger>
      <DropdownMenu.Portal>
        <DropdownMenu.Content align="start" sideOffset={6} className="z-50 w-[268px] rounded-lg border border-hair bg-surface p-1 shadow-popover">
          <DropdownMenu.Label className="px-2.5 pb-1 pt-2 text-xs font-medium text-ink-subtle">Organization</DropdownMenu.Label>
          <div className="flex items-center gap-2.5 px-2.5 py-2">
            <span className="flex size-8 items-center justify-center rounded-lg bg-accent text-sm font-semibold text-ink-inverse">
              {orgMenuLetter(orgName)}
            </span>
            <span className="truncate text-sm font-medium text-ink">{orgName}</span>
          </div>
          <DropdownMenu.Separator className="my-1 h-px bg-hair" />
          <DropdownMenu.Item className={itemClass} onSelect={() => openFrameDialog({ orgSettings: "members" })}>
            Invite members
          </DropdownMenu.Item>
          <DropdownMenu.Item className={itemClass} onSelect={() => openFrameDialog({ orgSettings: "overview" })}>
            Organization settings
          </DropdownMenu.Item>
        </DropdownMenu.Content>
      </DropdownMenu.Portal>
    </DropdownMenu.Root>
  );
}

function ThemeButton() {
  const theme = useWorkspace((state) => state.theme);
  const dark = theme === "dark";
  const title = dark ? "Switch to light mode" : "Switch to dark mode";
  return (
    <button
      type="button"
      title={title}
      aria-label={title}
      onClick={() => workspaceActions.setTheme(dark ? "light" : "dark")}
      className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink"
    >
      {dark ? <Sun className="size-4" strokeWidth={1.75} /> : <Moon className="size-4" strokeWidth={1.75} />}
    </button>
  );
}

function NavEntry({ icon: Icon, label, active, badge, onClick }: { icon: LucideIcon; label: string; active: boolean; badge?: number; onClick(): void }) {
  return (
    <button
      type="button"
      onClick={onClick}
      aria-current={active ? "page" : undefined}
      className={cn(
        "flex h-8 w-full items-center gap-2.5 rounded-md px-2 text-sm",
        active ? "bg-accent-soft font-medium text-ink" : "text-ink-muted hover:bg-accent-soft hover:text-ink",
      )}
    >
      <Icon className="size-4 shrink-0" strokeWidth={1.75} />
      <span className="flex-1 text-left">{label}</span>
      {badge !== undefined && (
        <span className="min-w-5 rounded-full bg-highlight px-1.5 text-center text-xs font-semibold text-white">{badge}</span>
      )}
    </button>
  );
}

export function SidebarHeader({ navigation }: { navigation: WorkspaceNavigation }) {
  const orgName = useWorkspace((state) => state.orgName);
  const invitationCount = useWorkspace((state) => state.invitations.length);
  const { view } = navigation;
  return (
    <div className="space-y-3 px-3 pt-3">
      <div className="flex items-center justify-between gap-2">
        <OrganizationMenu />
        <ThemeButton />
      </div>
      <button
        type="button"
        onClick={openPalette}
        className="flex h-8 w-full items-center gap-2 rounded-md border border-hair bg-surface-sunken px-2.5 text-sm text-ink-subtle hover:text-ink-muted"
      >
        <Search className="size-4 shrink-0" strokeWidth={1.75} />
        <span className="flex-1 truncate text-left">{`Search ${orgName}`}</span>
        <kbd className="font-sans text-xs">⌘K</kbd>
      </button>
      <nav aria-label="Workspace" className="space-y-0.5">
        <NavEntry icon={House} label="Home" active={view === "home"} onClick={() => navigation.showView("home")} />
        <NavEntry icon={Bell} label="Activity" active={view === "activity"} onClick={() => navigation.showView("activity")} />
        <NavEntry icon={SquareKanban} label="Tasks" active={view === "tasks"} onClick={() => navigation.showView("tasks")} />
        <NavEntry icon={Folder} label="Files" active={view === "files"} onClick={() => navigation.showView("files")} />
        <NavEntry icon={Blocks} label="Apps" active={view === "apps"} onClick={navigation.showApps} />
        {invitationCount > 0 && (
          <NavEntry icon={Mail} label="Invitations" active={view === "invites"} badge={invitationCount} onClick={navigation.showInvitations} />
        )}
      </nav>
    </div>
  );
}
