import { Plus, Trash2 } from "lucide-react";
import type { AppConnection } from "../api/appsClient";
import { Button } from "../app/ui/Button";
import { cn } from "../app/ui/cn";
import { Spinner } from "../app/ui/Spinner";
import { connectionName, DRAFT_ROUTE, type AppsViewController, type AppsViewState } from "./appsViewStore";
import { providerInfo, wording } from "./providers";
import { selectionValue, toggleAllResources, toggleEvent, toggleResource, toggleTrelloList, type VercelTarget } from "./routeEditing";
import { resourceSummary, selectableChannels } from "./routeGrouping";

interface Props {
  controller: AppsViewController;
  state: AppsViewState;
  token: string | null;
  connection: AppConnection;
}

const TARGETS: { id: VercelTarget; label: string }[] = [
  { id: "all", label: "All targets" },
  { id: "production", label: "Production" },
  { id: "preview", label: "Preview" },
];

const RESOURCE_TITLES: Record<string, string> = {
  github: "Repositories",
  google_drive: "Folders and shared drives",
  google_calendar: "Calendars",
  vercel: "Projects",
  railway: "Projects",
};

export function RouteEditor({ controller, state, connection }: Props) {
  const key = state.provider;
  const provider = providerInfo(key);
  const routes = controller.routesOf(connection);
  const draft = controller.effectiveDraft();
  const resources = state.resources[connection.id] ?? [];
  const loaded = state.resourcesLoaded[connection.id] === true;
  const channels = selectableChannels(controller.routeChannels());
  const selected = routes.find((route) => route.key === state.selectedRoute) ?? null;
  const name = connectionName(connection);
  const update = (change: Parameters<AppsViewController["updateDraft"]>[1]) => controller.updateDraft(key, change);
  const board = resources.find((r) => r.id === draft.boardId) ?? null;
  const limited = provider.limit > 0;

  return (
    <div className="grid gap-4 md:grid-cols-[18rem_1fr]">
      <aside className="flex flex-col gap-2 rounded-lg border border-hair p-3">
        <div className="flex items-center justify-between">
          <div>
            <h4 className="font-medium">Routes</h4>
            <p className="text-xs text-ink-muted">
              {wording.selectorLabel(provider)}: {name}
            </p>
          </div>
          <button type="button" aria-label="Add new route" title="Add new route" onClick={() => controller.newRoute()} className="rounded p-1 hover:bg-accent-soft">
            <Plus aria-hidden="true" strokeWidth={1.75} className="size-4" />
          </button>
        </div>
        <ul className="flex flex-col gap-1">
          {state.selectedRoute === DRAFT_ROUTE ? (
            <li className="rounded-md border border-accent bg-accent-soft p-2 text-sm">
              <span className="font-medium">New route</span> <span className="rounded bg-surface px-1 text-xs">Draft</span>
              <p className="text-xs text-ink-muted">Configure this route below.</p>
            </li>
          ) : null}
          {routes.map((route) => (
            <li key={route.key} className={cn("flex items-start gap-1 rounded-md border p-2 text-sm", route.key === state.selectedRoute ? "border-accent bg-accent-soft" : "border-hair")}>
              <button type="button" className="flex-1 text-left" onClick={() => controller.selectRoute(route)}>
                <span className="font-medium">#{route.channelName}</span>{" "}
                {route.key === state.selectedRoute ? <span className="rounded bg-surface px-1 text-xs">Selected route</span> : null}{" "}
                {route.legacy ? <span className="rounded bg-surface px-1 text-xs">Legacy</span> : null}
                <span className="block text-xs text-ink-muted">
                  {resourceSummary(route.resourceNames)} - {route.eventSummary}
                </span>
                <span className="text-xs">{route.canManage ? (route.legacy ? "Remove only" : "Configurable") : "Channel access"}</span>
              </button>
              {route.canManage ? (
                <button type="button" aria-label="Remove route" title="Remove route" onClick={() => void controller.removeRoute(route)} className="rounded p-1 hover:bg-accent-soft">
                  <Trash2 aria-hidden="true" strokeWidth={1.75} className="size-4" />
                </button>
              ) : null}
            </li>
          ))}
          {routes.length === 0 && state.selectedRoute !== DRAFT_ROUTE ? <li className="text-sm text-ink-muted">No routes yet. Add a route to start sending events.</li> : null}
        </ul>
      </aside>

      <form
        aria-label="Route settings"
        className="flex flex-col gap-4 rounded-lg border border-hair p-4"
        onSubmit={(event) => {
          event.preventDefault();
          void controller.saveRoute();
        }}
      >
        <div>
          <div className="flex items-center gap-2">
            <h4 className="font-medium">Route settings</h4>
            <span className="rounded bg-surface-sunken px-2 py-0.5 text-xs">{selected ? "Editing route" : "New route"}</span>
          </div>
          <p className="text-sm text-ink-muted">
            {selected ? `Editing #${selected.channelName}: ${resourceSummary(selected.resourceNames)}.` : `Create a ${provider.name} route from ${name} to a channel.`}
          </p>
        </div>
        <label className="flex flex-col gap-1 text-sm">
          Destination channel
          <select
            className="h-9 rounded-md border border-hair bg-surface px-2"
            value={draft.channelId ?? ""}
            onChange={(event) => update((d) => ({ ...d, channelId: event.target.value || null }))}
          >
            {draft.channelId ? null : <option value="">Select channel</option>}
            {channels.map((channel) => (
              <option key={channel.id} value={channel.id}>
                #{channel.name}
              </option>
            ))}
          </select>
        </label>
        {key === "vercel" ? (
          <label className="flex flex-col gap-1 text-sm">
            Target
            <select className="h-9 rounded-md border border-hair bg-surface px-2" value={draft.target} onChange={(event) => update((d) => ({ ...d, target: event.target.value as VercelTarget }))}>
              {TARGETS.map((t) => (
                <option key={t.id} value={t.id}>
                  {t.label}
                </option>
              ))}
            </select>
          </label>
        ) : null}
        {key === "trello" ? (
          <label className="flex flex-col gap-1 text-sm">
            Board
            <select className="h-9 rounded-md border border-hair bg-surface px-2" value={draft.boardId ?? ""} onChange={(event) => update((d) => ({ ...d, boardId: event.target.value || null, listIds: [] }))}>
              {draft.boardId ? null : <option value="">Select board</option>}
              {resources.map((r) => (
                <option key={r.id} value={r.id}>
                  {r.name}
                </option>
              ))}
            </select>
          </label>
        ) : null}

        <fieldset className="rounded-md border border-hair p-3">
          {!loaded ? (
            <p className="flex items-center gap-2 text-sm text-ink-muted">
              <Spinner /> {provider.loadingLine}
            </p>
          ) : resources.length === 0 ? (
            <p className="text-sm text-ink-muted">Nothing to route yet</p>
          ) : key === "trello" ? (
            <>
              <legend className="px-1 text-sm font-medium">Lists</legend>
              <p className="text-xs text-ink-muted">{draft.listIds.length === 0 ? "All lists" : `${draft.listIds.length} selected`}</p>
              {board && board.lists && board.lists.length > 0 ? (
                <>
                  <label className="flex items-center gap-2 text-sm">
                    <input type="checkbox" checked={draft.listIds.length === 0} onChange={() => update((d) => ({ ...d, listIds: [] }))} /> All
                  </label>
                  {board.lists.map((list) => (
                    <label key={list.id} className="flex items-center gap-2 text-sm">
                      <input
                        type="checkbox"
                        checked={draft.listIds.length === 0 || draft.listIds.includes(list.id)}
                        onChange={() => update((d) => ({ ...d, listIds: toggleTrelloList((board.lists ?? []).map((l) => l.id), d.listIds, list.id) }))}
                      />
                      {list.name}
                    </label>
                  ))}
                </>
              ) : board ? (
                <p className="text-sm text-ink-muted">This board has no open lists.</p>
              ) : null}
            </>
          ) : (
            <>
              <legend className="px-1 text-sm font-medium">{RESOURCE_TITLES[key]}</legend>
              <p className="text-xs text-ink-muted">{limited ? `${draft.resources.length} of ${provider.limit} selected` : `${draft.resources.length} selected`}</p>
              {!limited ? (
                <label className="flex items-center gap-2 text-sm">
                  <input
                    type="checkbox"
                    checked={resources.every((r) => draft.resources.includes(selectionValue(key, r)))}
                    onChange={() => update((d) => ({ ...d, resources: toggleAllResources(key, resources, d.resources) }))}
                  />
                  All
                </label>
              ) : null}
              {resources.map((r) => {
                const value = selectionValue(key, r);
                const checked = draft.resources.includes(value);
                return (
                  <label key={r.id} className="flex items-center gap-2 text-sm">
                    <input
                      type="checkbox"
                      checked={checked}
                      disabled={limited && !checked && draft.resources.length >= provider.limit}
                      onChange={() => update((d) => ({ ...d, resources: toggleResource(provider, d.resources, value) }))}
                    />
                    {r.name}
                    {r.badge ? <span className="rounded bg-surface-sunken px-1 text-xs">{r.badge}</span> : null}
                    {r.tag ? <span className="rounded bg-surface-sunken px-1 text-xs">{r.tag}</span> : null}
                  </label>
                );
              })}
            </>
          )}
        </fieldset>

        <fieldset className="rounded-md border border-hair p-3">
          <legend className="px-1 text-sm font-medium">Events</legend>
          {provider.events.map((event) => (
            <label key={event.id} className="flex items-center gap-2 text-sm">
              <input type="checkbox" checked={draft.events.includes(event.id)} onChange={() => update((d) => ({ ...d, events: toggleEvent(d.events, event.id) }))} />
              {event.label}
            </label>
          ))}
        </fieldset>
        {key === "railway" ? <p className="text-sm text-ink-muted">Corvane creates and removes Railway webhooks for the selected projects automatically.</p> : null}
        <Button type="submit" disabled={!controller.canSave()} className="self-start">
          {state.saving[key] ? <Spinner /> : null}
          Save route
        </Button>
      </form>
    </div>
  );
}
