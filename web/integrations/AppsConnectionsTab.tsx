import { Button } from "../app/ui/Button";
import { cn } from "../app/ui/cn";
import { Spinner } from "../app/ui/Spinner";
import { connectionName, connectionRouteCount, currentConnection, manageableConnections, type AppsViewController, type AppsViewState } from "./appsViewStore";
import { PROVIDERS, providerInfo, wording, type ProviderKey } from "./providers";
import { RouteEditor } from "./RouteEditor";
import { eventSummary, routeCountText, visibleRouteCounts, type ChannelLike } from "./routeGrouping";

interface Props {
  controller: AppsViewController;
  state: AppsViewState;
  token: string | null;
  channels: readonly ChannelLike[];
}

export function AppsConnectionsTab({ controller, state, token, channels }: Props) {
  const visible = visibleRouteCounts(
    state.connections,
    PROVIDERS.map((p) => p.key),
  );
  const withOwn = PROVIDERS.filter((p) => manageableConnections(state, p.key).length > 0);
  const nothing = withOwn.length === 0 && visible.size === 0;
  const provider = providerInfo(state.provider);
  const connection = currentConnection(state, state.provider);
  const browse = (
    <Button variant="secondary" onClick={() => controller.setTab("marketplace")}>
      Browse available apps
    </Button>
  );

  return (
    <section className="flex flex-col gap-6">
      <div>
        <h2 className="text-lg font-semibold">Connections</h2>
        <p className="text-sm text-ink-muted">Select a private connection, then manage its routes below.</p>
        {state.loading ? (
          <p className="mt-2 flex items-center gap-2 text-sm text-ink-muted">
            <Spinner /> Loading connections
          </p>
        ) : null}
      </div>
      {nothing ? (
        <>
          <div className="flex flex-col items-start gap-2">
            <h3 className="font-medium">No connections yet</h3>
            <p className="text-sm text-ink-muted">Create a connection to start routing events into channels.</p>
            {browse}
          </div>
          <div className="flex flex-col items-start gap-2">
            <h3 className="font-medium">Routes</h3>
            <p className="text-sm text-ink-muted">Routes send app events into channels.</p>
            <p className="font-medium">No routes yet</p>
            <p className="text-sm text-ink-muted">Create a connection first, then choose its events and destination channel.</p>
            {browse}
          </div>
        </>
      ) : (
        <>
          <div className="flex flex-wrap gap-6">
            {withOwn.map((p) => (
              <div key={p.key}>
                <h3 className="mb-1 text-sm font-medium">{wording.groupTitle(p)}</h3>
                <ul className="flex flex-col gap-1">
                  {manageableConnections(state, p.key).map((c) => (
                    <li key={c.id}>
                      <button
                        type="button"
                        onClick={() => controller.selectConnection(p.key, c.id)}
                        className={cn(
                          "flex w-64 items-center justify-between rounded-md border px-3 py-2 text-left text-sm",
                          state.provider === p.key && connection?.id === c.id ? "border-accent bg-accent-soft" : "border-hair",
                        )}
                      >
                        <span className="truncate">{connectionName(c)}</span>
                        <span className="text-xs text-ink-muted">{connectionRouteCount(c, channels)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            ))}
            {visible.size > 0 ? (
              <div>
                <h3 className="mb-1 text-sm font-medium">Apps with visible routes</h3>
                <ul className="flex flex-col gap-1">
                  {[...visible.entries()].map(([key, count]) => (
                    <li key={key}>
                      <button
                        type="button"
                        onClick={() => controller.selectProvider(key)}
                        className={cn("flex w-64 items-center justify-between rounded-md border px-3 py-2 text-sm", state.provider === key ? "border-accent bg-accent-soft" : "border-hair")}
                      >
                        <span>{providerInfo(key).name}</span>
                        <span className="text-xs text-ink-muted">{routeCountText(count)}</span>
                      </button>
                    </li>
                  ))}
                </ul>
              </div>
            ) : null}
          </div>
          <section aria-label={`${provider.name} routes`} className="flex flex-col gap-3">
            <div className="flex items-center gap-2">
              <h3 className="text-base font-semibold">{provider.name} routes</h3>
              {connection?.externalAccountLogin ? <span className="rounded bg-surface-sunken px-2 py-0.5 text-xs">{connection.externalAccountLogin}</span> : null}
            </div>
            <p className="text-sm text-ink-muted">{provider.routesLine}</p>
            {connection ? (
              <RouteEditor controller={controller} state={state} token={token} connection={connection} />
            ) : (
              <VisibleRoutes providerKey={state.provider} state={state} channels={channels} />
            )}
          </section>
        </>
      )}
    </section>
  );
}

function VisibleRoutes({ providerKey, state, channels }: { providerKey: ProviderKey; state: AppsViewState; channels: readonly ChannelLike[] }) {
  const provider = providerInfo(providerKey);
  const subscriptions = state.connections.filter((c) => c.provider === providerKey).flatMap((c) => c.subscriptions);
  if (subscriptions.length === 0) {
    return (
      <div>
        <p className="font-medium">{wording.emptyTitle(provider)}</p>
        <p className="text-sm text-ink-muted">{provider.emptyDescription}</p>
      </div>
    );
  }
  return (
    <div className="flex flex-col gap-2">
      <h4 className="font-medium">Routes</h4>
      <p className="text-sm text-ink-muted">Routes visible through channels you can access.</p>
      <ul className="flex flex-col gap-1">
        {subscriptions.map((s) => (
          <li key={s.id} className="flex items-center gap-2 text-sm">
            <span>
              {s.externalResourceName}
              {" #"}
              {channels.find((c) => c.id === s.channelId)?.name ?? "channel"}
              {" - "}
              {eventSummary(s.events)}
            </span>
            <span className="rounded bg-surface-sunken px-2 py-0.5 text-xs">{s.canManage ? "Configurable" : "Channel access"}</span>
          </li>
        ))}
      </ul>
      <p className="text-sm text-ink-muted">Create a {provider.name} connection to configure your own routes.</p>
    </div>
  );
}
