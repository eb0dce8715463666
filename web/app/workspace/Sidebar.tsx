import { PanelLeftClose } from "lucide-react";
import { ChannelSection } from "../../messaging/channels/ChannelSection";
import { DirectMessageSection } from "../../messaging/channels/DirectMessageSection";
import { OrganizationRail } from "./OrganizationRail";
import { SidebarHeader } from "./SidebarHeader";
import { useSidebarData } from "./SidebarData";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";

function ConversationSections() {
  const data = useSidebarData();
  const activeId = data.showingChannel ? data.selectedChannelId : null;
  return (
    <>
      <ChannelSection channels={data.regularChannels} activeId={activeId} onSelect={data.selectChannel} onCreate={data.openCreateChannel} />
      <DirectMessageSection
        directMessages={data.directMessages}
        members={data.members}
        currentUserId={data.currentUserId}
        activeId={activeId}
        onSelect={data.selectChannel}
        onStart={(memberId) => void data.handleCreateDM(memberId)}
      />
    </>
  );
}

/** The sidebar's content, the same beside the rail and in the narrow window's sheet. */
export function Sidebar({
  navigation,
  activeOrgId,
  onCollapse,
}: {
  navigation: WorkspaceNavigation;
  activeOrgId: string | null;
  onCollapse?(): void;
}) {
  return (
    <aside className="flex h-full w-full shrink-0 flex-col border-r border-hair bg-surface">
      <OrganizationRail activeOrgId={activeOrgId} compact className="border-b border-hair md:hidden" />
      <SidebarHeader navigation={navigation} />
      <nav aria-label="Conversations" className="min-h-0 flex-1 overflow-y-auto pb-4">
        <ConversationSections />
      </nav>
      {onCollapse && (
        <div className="flex justify-end border-t border-hair px-3 py-2">
          <button
            type="button"
            title="Collapse sidebar"
            aria-label="Collapse sidebar"
            onClick={onCollapse}
            className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink"
          >
            <PanelLeftClose className="size-4" strokeWidth={1.75} />
          </button>
        </div>
      )}
    </aside>
  );
}
