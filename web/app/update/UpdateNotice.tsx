import { CheckCircle2, Download, X } from "lucide-react";
import type { ReactNode } from "react";
import { cn } from "../ui/cn";
import { Spinner } from "../ui/Spinner";
import { appUpdateStore } from "./appUpdateStore";
import { updateNotice } from "./updateInstance";
import { displayVersion } from "./updateRules";
import { useAppUpdate, useStartupUpdateCheck, useUpdateNotice } from "./useAppUpdate";

function CloseButton({ label, onClick }: { label: string; onClick(): void }) {
  return (
    <button
      type="button"
      aria-label={label}
      onClick={onClick}
      className="ml-1 flex size-6 shrink-0 items-center justify-center rounded-md text-current opacity-70 hover:opacity-100"
    >
      <X aria-hidden="true" strokeWidth={1.75} className="size-4" />
    </button>
  );
}

function closeCheck() {
  appUpdateStore.cancelCheck();
  updateNotice.dismiss();
}

function closeDownload() {
  appUpdateStore.cancelDownload();
  updateNotice.dismiss();
}

function closeUpdate() {
  appUpdateStore.dismissUpdate();
  updateNotice.dismiss();
}

function UpdateAvailableBody() {
  const version = useAppUpdate((state) => displayVersion(state.info?.version ?? ""));
  const downloading = useAppUpdate((state) => state.downloading);
  const progress = useAppUpdate((state) => state.progress);
  const error = useAppUpdate((state) => state.error);
  const install = () => void appUpdateStore.downloadAndInstall();
  const action = "rounded-md bg-ink-inverse/15 px-2.5 py-1 text-xs font-semibold hover:bg-ink-inverse/25";
  if (downloading) {
    const percent = Math.round(progress);
    return (
      <>
        <span>Downloading v{version}...</span>
        <div className="h-1.5 w-20 overflow-hidden rounded-full bg-ink-inverse/25" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
          <div className="h-full bg-ink-inverse transition-[width]" style={{ width: `${Math.min(100, progress)}%` }} />
        </div>
        <span className="tabular-nums">{percent}%</span>
        <CloseButton label="Cancel download" onClick={closeDownload} />
      </>
    );
  }
  if (error) {
    return (
      <>
        <span className="max-w-64 truncate" title={error}>
          {error}
        </span>
        <button type="button" className={action} onClick={install}>
          Retry
        </button>
        <CloseButton label="Dismiss update" onClick={closeUpdate} />
      </>
    );
  }
  return (
    <>
      <span>Update v{version} available</span>
      <button type="button" className={action} onClick={install}>
        Install &amp; Restart
      </button>
      <CloseButton label="Dismiss update" onClick={closeUpdate} />
    </>
  );
}

/** The update notice in the window's top-right corner, above every screen. */
export function UpdateNotice() {
  useStartupUpdateCheck();
  const phase = useUpdateNotice((state) => state.phase);
  const shown = useUpdateNotice((state) => state.shown);
  if (phase === "hidden") return null;

  let icon: ReactNode;
  let body: ReactNode;
  if (phase === "checking") {
    icon = <Spinner />;
    body = (
      <>
        <span>Checking for updates...</span>
        <CloseButton label="Close" onClick={closeCheck} />
      </>
    );
  } else if (phase === "upToDate") {
    icon = <CheckCircle2 aria-hidden="true" strokeWidth={1.75} className="size-4 text-success" />;
    body = <span>You&apos;re up to date!</span>;
  } else {
    icon = <Download aria-hidden="true" strokeWidth={1.75} className="size-4" />;
    body = <UpdateAvailableBody />;
  }
  return (
    <div
      role="status"
      aria-live="polite"
      data-testid="update-notice"
      className={cn(
        "fixed right-4 top-4 z-[100] flex items-center gap-2 rounded-lg px-3 py-2 text-sm shadow-popover",
        "transition-[opacity,transform] duration-300 ease-out motion-reduce:transition-none",
        phase === "updateAvailable" ? "bg-accent text-ink-inverse" : "border border-hair bg-surface text-ink",
        shown ? "translate-y-0 scale-100 opacity-100" : "-translate-y-2 scale-95 opacity-0",
      )}
    >
      {icon}
      {body}
    </div>
  );
}
