import { useEffect, useState } from "react";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { Spinner } from "../ui/Spinner";
import { renameOrganization } from "./orgAdminApi";
import { isManager, nameLength, normaliseWorkspaceName, WORKSPACE_NAME_FIELD_MAX, WORKSPACE_NAME_MAX, workspaceNameError } from "./orgRules";
import type { OrgSettingsProps } from "./OrgSettingsDialog";
import { saveWorkspaceName } from "./overviewSave";

export function OverviewTab({ orgId, orgName, token, role, reloadOrganizations }: OrgSettingsProps) {
  const manager = isManager(role);
  const [field, setField] = useState(orgName);
  const [saving, setSaving] = useState(false);
  const [notice, setNotice] = useState<{ text: string; destructive: boolean } | null>(null);

  useEffect(() => {
    setField(orgName);
    setNotice(null);
  }, [orgId, orgName]);

  const normalised = normaliseWorkspaceName(field);
  const changed = normalised !== normaliseWorkspaceName(orgName);
  const ruleError = workspaceNameError(normalised);

  const save = async () => {
    setSaving(true);
    const outcome = await saveWorkspaceName(field, orgName, {
      rename: (name) => renameOrganization(token, orgId, name),
      reloadOrganizations,
    });
    if (outcome.name !== undefined) setField(outcome.name);
    setNotice(outcome.notice);
    setSaving(false);
  };

  return (
    <div className="space-y-5">
      <div>
        <p className="text-base font-semibold text-ink">{orgName}</p>
        <p className="text-sm text-ink-muted">Organization</p>
      </div>
      <div>
        <p className="text-xs font-medium text-ink-subtle">Organization ID</p>
        <p className="font-mono text-xs text-ink-muted">{orgId}</p>
      </div>
      <form
        className="space-y-2"
        onSubmit={(event) => {
          event.preventDefault();
          if (manager && !saving) void save();
        }}
      >
        <div className="flex items-center justify-between">
          <label htmlFor="workspace-name" className="text-sm font-medium text-ink">
            Workspace name
          </label>
          <span className="text-xs text-ink-subtle">{`${nameLength(normalised)}/${WORKSPACE_NAME_MAX}`}</span>
        </div>
        <input
          id="workspace-name"
          value={field}
          readOnly={!manager}
          maxLength={WORKSPACE_NAME_FIELD_MAX}
          onChange={(event) => {
            setField(event.target.value);
            if (notice?.destructive) setNotice(null);
          }}
          className="h-10 w-full rounded-md border border-hair bg-surface px-3 text-sm text-ink read-only:bg-surface-sunken"
        />
        {changed && ruleError && <p className="text-xs text-danger">{ruleError}</p>}
        <p className="text-xs text-ink-muted">
          {manager ? "This name appears in the workspace switcher and sidebar." : "Ask a workspace owner or admin to change this name."}
        </p>
        {notice && (
          <p role="status" className={cn("text-sm", notice.destructive ? "text-danger" : "text-ink-muted")}>
            {notice.text}
          </p>
        )}
        {manager && (
          <Button type="submit" disabled={!changed || ruleError !== null || saving}>
            {saving ? (
              <>
                <Spinner /> Saving
              </>
            ) : (
              "Save workspace name"
            )}
          </Button>
        )}
      </form>
    </div>
  );
}
