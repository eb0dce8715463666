import { Hash, Lock } from "lucide-react";
import { cn } from "../ui/cn";
import { OrganizationRail } from "./OrganizationRail";
import { SidebarHeader } from "./SidebarHeader";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";
import { useWorkspace } from "./useWorkspace";

// A plain channel list until the full channel and direct-message sections replace it.
function ChannelList({ navigation }: { navigation: WorkspaceNavigation }) {
  const channels = useWorkspace((state) => state.channels);
  const regular = channels.filter((channel) => !channel.is_dm && channel.name.toLowerCase() !== "assistant");
  if (regular.length === 0) return null;
  return (
    <div className="px-3 pt-4">
      <p className="px-2 pb-1 text-xs font-medium text-ink-subtle">Channels</p>
      <ul className="space-y-0.5">
        {regular.map((channel) => {
          const active = channel.id === navigation.selectedChannelId && !navigation.view;
          const Icon = channel.is_public === false ? Lock : Hash;
          return (
            <li key={channel.id}>
              <button
                type="button"
                onClick={() => navigation.selectChannel(channel.id)}
                aria-current={active ? "page" : undefined}
                className={cn(
                  "flex h-8 w-full items-center gap-2 rounded-md px-2 text-sm",
                  active ? "bg-accent-soft font-medium text-ink" : "text-ink-muted hover:bg-accent-soft hover:text-ink",
                )}
              >
                <Icon className="size-4 shrink-0" strokeWidth={1.75} />
                <span className="truncate">{channel.name}</span>
              </button>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function Sidebar({ navigation, activeOrgId }: { navigation: WorkspaceNavigation; activeOrgId: string | null }) {
  return (
    <aside className="flex w-full shrink-0 flex-col border-r border-hair bg-surface md:w-[280px]">
      <OrganizationRail activeOrgId={activeOrgId} compact className="border-b border-hair md:hidden" />
      <SidebarHeader navigation={navigation} />
      <div className="min-h-0 flex-1 overflow-y-auto pb-4">
        <ChannelList navigation={navigation} />
      </div>
    </aside>
  );
}
