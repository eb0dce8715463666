import { RotateCw, Trash2 } from "lucide-react";
import { Button } from "../app/ui/Button";
import { Spinner } from "../app/ui/Spinner";
import { connectionName, connectionRouteCount, manageableConnections, type AppsViewController, type AppsViewState } from "./appsViewStore";
import { PROVIDERS, wording } from "./providers";
import type { ChannelLike } from "./routeGrouping";

interface Props {
  controller: AppsViewController;
  state: AppsViewState;
  token: string | null;
  channels: readonly ChannelLike[];
}

export function AppsMarketplace({ controller, state, token, channels }: Props) {
  return (
    <section>
      <h2 className="text-lg font-semibold">Available apps</h2>
      <p className="mb-4 text-sm text-ink-muted">Choose an app, create a private connection, then add routes.</p>
      {state.loading ? (
        <p className="flex items-center gap-2 text-sm text-ink-muted">
          <Spinner /> Loading apps
        </p>
      ) : null}
      <div className="grid grid-cols-[repeat(auto-fill,minmax(18rem,1fr))] gap-4">
        {PROVIDERS.map((p) => {
          const entry = state.catalog.find((e) => e.provider === p.key);
          const available = entry?.configured === true;
          const all = state.connections.filter((c) => c.provider === p.key);
          const starting = state.starting[p.key] === true;
          return (
            <article key={p.key} aria-label={p.name} className="flex flex-col gap-2 rounded-lg border border-hair bg-surface p-4">
              <div className="flex items-center gap-2">
                <h3 className="font-medium">{p.name}</h3>
                {!available ? <span className="rounded bg-surface-sunken px-2 py-0.5 text-xs text-ink-muted">Unavailable</span> : null}
              </div>
              <p className="text-sm text-ink-muted">{entry?.description || p.description}</p>
              <p className="text-xs text-ink-muted">{wording.connectionCount(p, all.length)}</p>
              <ul className="flex flex-col gap-1">
                {manageableConnections(state, p.key).map((c) => {
                  const name = connectionName(c);
                  const removing = state.removingId === c.id;
                  return (
                    <li key={c.id} className="flex items-center gap-2 text-sm">
                      <span className="flex-1 truncate">{name}</span>
                      <span className="text-xs text-ink-muted">{connectionRouteCount(c, channels)}</span>
                      <button
                        type="button"
                        title={`Reconnect ${name}`}
                        aria-label={`Reconnect ${name}`}
                        disabled={!token || !available || starting || removing}
                        onClick={() => void controller.startInstall(p.key)}
                        className="rounded p-1 hover:bg-accent-soft disabled:opacity-50"
                      >
                        <RotateCw aria-hidden="true" strokeWidth={1.75} className="size-4" />
                      </button>
                      <button
                        type="button"
                        title={`Remove ${name}`}
                        aria-label={`Remove ${name}`}
                        disabled={removing}
                        onClick={() => controller.askRemoveConnection(c)}
                        className="rounded p-1 hover:bg-accent-soft disabled:opacity-50"
                      >
                        {removing ? <Spinner /> : <Trash2 aria-hidden="true" strokeWidth={1.75} className="size-4" />}
                      </button>
                    </li>
                  );
                })}
              </ul>
              <Button className="mt-auto" disabled={!token || !available || starting} onClick={() => void controller.startInstall(p.key)}>
                {starting ? <Spinner /> : null}
                {wording.installButton(p, all.length)}
              </Button>
            </article>
          );
        })}
      </div>
    </section>
  );
}
