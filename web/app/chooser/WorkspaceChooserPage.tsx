import { RefreshCw, TriangleAlert } from "lucide-react";
import { lazy, Suspense, useState } from "react";
import { signOut } from "../../api/session/sessionOperations";
import { navigateTo } from "../../api/session/navigation";
import { Button } from "../ui/Button";
import { Logo } from "../ui/Logo";
import { Spinner } from "../ui/Spinner";
import { Tooltip, TooltipProvider } from "../ui/Tooltip";
import { isDarkThemeActive } from "../theme";
import { initialsOf } from "../workspace/orgTiles";
import { repairLine, roleLabel } from "./chooserLogic";
import { useWorkspaceChooser } from "./useWorkspaceChooser";

const OrgCreationDialog = lazy(async () => ({ default: (await import("../signup/OrgCreationDialog")).OrgCreationDialog }));

export function WorkspaceChooserPage() {
  const { token, orgs, repairOrgs, loading, error, openingId, reload, open, continueWithStoredSession } = useWorkspaceChooser();
  const [creating, setCreating] = useState(false);
  const openingName = orgs.find((org) => org.id === openingId)?.name;
  const repair = repairLine(repairOrgs);

  return (
    <TooltipProvider>
      <div className="flex min-h-full flex-col bg-background-app text-ink">
        <header className="flex items-center justify-between border-b border-hair bg-surface px-6 py-3">
          <div className="flex items-center gap-3">
            <Logo dark={isDarkThemeActive()} className="size-8" />
            <div>
              <p className="text-sm font-semibold">Corvane</p>
              <p className="text-xs text-ink-muted">Choose where to work</p>
            </div>
          </div>
          <Button variant="ghost" onClick={() => void signOut()}>
            Sign out
          </Button>
        </header>

        <main className="flex flex-1 items-start justify-center p-6 pt-16">
          <div className="w-full max-w-lg">
            <section className="rounded-2xl border border-hair bg-surface p-6 shadow-sm">
              <h1 className="text-xl font-semibold">Select a workspace</h1>
              <p className="mt-1 text-sm text-ink-muted">Pick the workspace you want to open.</p>

              {error && (
                <p role="alert" className="mt-4 rounded-md bg-danger-soft p-3 text-sm text-danger">
                  {error}
                </p>
              )}

              <div className="mt-5 space-y-2">
                {loading ? (
                  <p className="text-sm text-ink-muted">Loading workspaces...</p>
                ) : orgs.length === 0 ? (
                  <div className="rounded-lg border border-dashed border-hair-strong p-6 text-center">
                    <p className="font-medium">No active workspaces yet</p>
                    <p className="mt-1 text-sm text-ink-muted">Create a new workspace to continue, or ask an admin to invite you.</p>
                  </div>
                ) : (
                  orgs.map((org) => (
                    <button
                      key={org.id}
                      type="button"
                      onClick={() => void open(org)}
                      className="flex w-full items-center gap-3 rounded-lg border border-hair p-3 text-left hover:bg-message-hover"
                    >
                      <span className="flex size-10 items-center justify-center rounded-lg bg-accent text-sm font-semibold text-ink-inverse">
                        {initialsOf(org.name)}
                      </span>
                      <span className="min-w-0 flex-1">
                        <span className="block truncate font-medium">{org.name}</span>
                        <span className="block text-xs text-ink-muted">{roleLabel(org.role)}</span>
                      </span>
                      {openingId === org.id && <Spinner />}
                    </button>
                  ))
                )}
              </div>

              {repair && (
                <div className="mt-5 flex items-start gap-3 rounded-lg border border-warning/40 bg-warning-soft p-3">
                  <TriangleAlert className="mt-0.5 size-4 shrink-0 text-warning" strokeWidth={1.75} />
                  <div className="flex-1 text-sm">
                    <p className="font-medium">Some workspaces need repair</p>
                    <p className="text-ink-muted">{repair}</p>
                  </div>
                  <Button variant="secondary" className="h-8" onClick={() => navigateTo("/onboarding/no-org")}>
                    View
                  </Button>
                </div>
              )}

              <div className="mt-5 flex items-center justify-end gap-2">
                <Button variant="secondary" className="h-8" disabled={!token || openingId !== null} onClick={() => setCreating(true)}>
                  Create new workspace
                </Button>
                <Tooltip content="Refresh" side="top">
                  <button
                    type="button"
                    aria-label="Refresh workspaces"
                    disabled={loading || openingId !== null}
                    onClick={() => void reload()}
                    className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-accent-soft hover:text-ink disabled:opacity-50"
                  >
                    <RefreshCw className="size-4" strokeWidth={1.75} />
                  </button>
                </Tooltip>
              </div>
            </section>
            {openingName !== undefined && <p className="mt-4 text-center text-sm text-ink-muted">{`Opening ${openingName}...`}</p>}
          </div>
        </main>
        {creating && (
          <Suspense fallback={null}>
            <OrgCreationDialog
              open
              token={token}
              onClose={() => setCreating(false)}
              onCreated={() => {
                setCreating(false);
                void continueWithStoredSession();
              }}
            />
          </Suspense>
        )}
      </div>
    </TooltipProvider>
  );
}
