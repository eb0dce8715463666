import * as Tabs from "@radix-ui/react-tabs";
import { Dialog } from "../ui/Dialog";
import type { OrgSettingsTab } from "../workspace/frameDialogs";
import { MembersTab } from "./MembersTab";
import { OverviewTab } from "./OverviewTab";

export interface OrgSettingsProps {
  orgId: string;
  orgName: string;
  token: string;
  currentUserId: string | null;
  role: string;
  reloadMembers(): Promise<void>;
  reloadOrganizations(): Promise<void>;
  leaveOrganization(orgId: string): Promise<void>;
}

const tabClass =
  "h-9 border-b-2 border-transparent px-3 text-sm font-medium text-ink-muted data-[state=active]:border-accent data-[state=active]:text-ink";

export default function OrgSettingsDialog({
  tab,
  onTabChange,
  onClose,
  ...props
}: OrgSettingsProps & { tab: OrgSettingsTab; onTabChange(tab: OrgSettingsTab): void; onClose(): void }) {
  return (
    <Dialog open onOpenChange={(open) => !open && onClose()} title="Organization Settings" className="max-w-2xl">
      <Tabs.Root value={tab} onValueChange={(value) => onTabChange(value === "members" ? "members" : "overview")}>
        <Tabs.List aria-label="Organization settings" className="mb-4 flex gap-1 border-b border-hair">
          <Tabs.Trigger value="overview" className={tabClass}>
            Overview
          </Tabs.Trigger>
          <Tabs.Trigger value="members" className={tabClass}>
            Members
          </Tabs.Trigger>
        </Tabs.List>
        {/* Inactive content unmounts, so a tab reloads its data each time it is shown. */}
        <Tabs.Content value="overview" className="max-h-[70vh] overflow-y-auto">
          <OverviewTab {...props} />
        </Tabs.Content>
        <Tabs.Content value="members" className="max-h-[70vh] overflow-y-auto pr-1">
          <MembersTab key={props.orgId} {...props} />
        </Tabs.Content>
      </Tabs.Root>
    </Dialog>
  );
}
