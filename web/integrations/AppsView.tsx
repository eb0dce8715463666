import { CheckCircle2, RefreshCw } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import type { AppsClient } from "../api/appsClient";
import { Button } from "../app/ui/Button";
import { cn } from "../app/ui/cn";
import { Spinner } from "../app/ui/Spinner";
import { AppsConnectionsTab } from "./AppsConnectionsTab";
import { AppsMarketplace } from "./AppsMarketplace";
import { AppsViewController } from "./appsViewStore";
import { RemoveConnectionDialog } from "./RemoveConnectionDialog";
import type { ChannelLike } from "./routeGrouping";

export interface AppsViewProps {
  token: string | null;
  channels: readonly ChannelLike[];
  client: AppsClient;
  onSessionInvalid(): void;
}

/** Outside applications: connect them, then route their events into channels. */
export function AppsView({ token, channels, client, onSessionInvalid }: AppsViewProps) {
  const [channelsRef] = useState(() => ({ current: channels }));
  channelsRef.current = channels;
  const [controller] = useState(
    () =>
      new AppsViewController({
        client,
        token,
        channels: () => channelsRef.current,
        onSessionInvalid,
        storage: window.sessionStorage,
        location: () => window.location,
        replaceAddress: (url) => window.history.replaceState(window.history.state, "", url),
        leaveFor: (url) => window.location.replace(url),
      }),
  );
  const state = useStore(controller.store);

  useEffect(() => {
    void controller.load();
    controller.checkReturns();
    return () => controller.close();
  }, [controller]);

  useEffect(() => {
    if (state.tab === "installed") controller.autoSelectProvider();
  }, [controller, state.tab, state.connections]);

  return (
    <div className="flex h-full min-h-0 flex-col overflow-y-auto p-6">
      <header className="mb-4 flex items-center justify-between">
        <h1 className="text-xl font-semibold">Apps</h1>
        <Button variant="secondary" onClick={() => void controller.load()} disabled={state.loading}>
          {state.loading ? <Spinner /> : <RefreshCw aria-hidden="true" strokeWidth={1.75} className="size-4" />}
          Refresh
        </Button>
      </header>
      <div role="tablist" className="mb-4 flex items-center gap-2 border-b border-hair">
        {(["marketplace", "installed"] as const).map((tab) => (
          <button
            key={tab}
            role="tab"
            type="button"
            aria-selected={state.tab === tab}
            onClick={() => controller.setTab(tab)}
            className={cn("-mb-px border-b-2 px-3 py-2 text-sm", state.tab === tab ? "border-accent font-medium text-ink" : "border-transparent text-ink-muted")}
          >
            {tab === "marketplace" ? "Available apps" : "Connections"}
          </button>
        ))}
        {state.finishing ? (
          <span className="ml-auto flex items-center gap-2 text-sm text-ink-muted">
            <Spinner /> Finishing setup
          </span>
        ) : null}
      </div>
      {state.error ? (
        <div role="alert" className="mb-4 rounded-md border border-danger/40 bg-danger/10 px-3 py-2 text-sm text-danger">
          {state.error}
        </div>
      ) : null}
      {state.notice ? (
        <div role="status" className="mb-4 flex items-center gap-2 rounded-md border border-emerald-500/40 bg-emerald-500/10 px-3 py-2 text-sm text-emerald-700 dark:text-emerald-300">
          <CheckCircle2 aria-hidden="true" strokeWidth={1.75} className="size-4" />
          {state.notice}
        </div>
      ) : null}
      {state.tab === "marketplace" ? (
        <AppsMarketplace controller={controller} state={state} token={token} channels={channels} />
      ) : (
        <AppsConnectionsTab controller={controller} state={state} token={token} channels={channels} />
      )}
      <RemoveConnectionDialog controller={controller} state={state} channels={channels} />
    </div>
  );
}

export default AppsView;
