import type { AppConnection, AppResource, RouteSaveBody } from "../api/appsClient";
import type { ProviderInfo, ProviderKey } from "./providers";

// The route editor's rules: selections, toggles, when "Save route" is
// enabled, the body it sends and which route is selected afterwards.

export type VercelTarget = "all" | "production" | "preview";

export interface RouteDraft {
  /** Selected resources: ids, or for Google Drive their resource keys. */
  resources: string[];
  events: string[];
  channelId: string | null;
  target: VercelTarget;
  /** Trello */
  boardId: string | null;
  /** Trello lists; empty means every list of the board. */
  listIds: string[];
}

/** The value a resource is selected by. */
export function selectionValue(provider: ProviderKey, resource: AppResource): string {
  return provider === "google_drive" ? (resource.resourceKey ?? resource.id) : resource.id;
}

export function defaultResources(provider: ProviderKey, resources: readonly AppResource[]): string[] {
  if (provider === "github" || provider === "vercel" || provider === "railway") {
    return resources.map((resource) => selectionValue(provider, resource));
  }
  return [];
}

export function allEvents(provider: ProviderInfo): string[] {
  return provider.events.map((event) => event.id);
}

export function toggleResource(provider: ProviderInfo, selected: readonly string[], value: string): string[] {
  if (selected.includes(value)) return selected.filter((item) => item !== value);
  if (provider.limit > 0 && selected.length >= provider.limit) return [...selected];
  return [...selected, value];
}

/** "All": every loaded resource, or none when all are selected already. */
export function toggleAllResources(provider: ProviderKey, resources: readonly AppResource[], selected: readonly string[]): string[] {
  const every = resources.map((resource) => selectionValue(provider, resource));
  return every.every((value) => selected.includes(value)) ? [] : every;
}

/** Trello lists: an empty selection stands for every list of the board. */
export function toggleTrelloList(allListIds: readonly string[], selected: readonly string[], listId: string): string[] {
  const start = selected.length === 0 ? [...allListIds] : [...selected];
  const next = start.includes(listId) ? start.filter((id) => id !== listId) : [...start, listId];
  const holdsEvery = allListIds.length > 0 && allListIds.every((id) => next.includes(id));
  return holdsEvery ? [] : next;
}

/** The last selected event stays. */
export function toggleEvent(selected: readonly string[], eventId: string): string[] {
  if (selected.includes(eventId)) return selected.length <= 1 ? [...selected] : selected.filter((id) => id !== eventId);
  return [...selected, eventId];
}

export interface SaveConditions {
  token: string | null;
  connection: Pick<AppConnection, "canManage"> | null;
  saving: boolean;
  draft: RouteDraft;
}

export function canSaveRoute(provider: ProviderInfo, conditions: SaveConditions): boolean {
  const { token, connection, saving, draft } = conditions;
  if (!token || !connection?.canManage || !draft.channelId || saving || draft.events.length === 0) return false;
  if (provider.key === "trello") return draft.boardId !== null;
  if (provider.limit > 0) return draft.resources.length >= 1 && draft.resources.length <= provider.limit;
  return draft.resources.length >= 1;
}

export function saveRouteBody(provider: ProviderInfo, installationId: string, routeId: string | null, draft: RouteDraft): RouteSaveBody {
  const body: RouteSaveBody = { installationId, channelId: draft.channelId ?? "", events: [...draft.events] };
  if (routeId) body.routeId = routeId;
  switch (provider.key) {
    case "github":
      body.repositoryIds = draft.resources.map(String);
      break;
    case "google_drive":
      body.resourceKeys = [...draft.resources];
      break;
    case "google_calendar":
      body.calendarIds = [...draft.resources];
      break;
    case "vercel":
      body.projectIds = [...draft.resources];
      body.target = draft.target;
      break;
    case "railway":
      body.projectIds = [...draft.resources];
      break;
    case "trello":
      body.boardId = draft.boardId ?? "";
      body.listIds = [...draft.listIds];
      break;
  }
  return body;
}

/** The resource ids a saved route holds: Drive keys become ids, Trello is its board. */
export function savedResourceIds(provider: ProviderKey, draft: RouteDraft, cached: readonly AppResource[]): string[] {
  if (provider === "trello") return draft.boardId ? [draft.boardId] : [];
  if (provider === "google_drive") {
    return cached.filter((resource) => draft.resources.includes(resource.resourceKey ?? "")).map((resource) => resource.id);
  }
  return [...draft.resources];
}

export interface RouteChoice {
  channelId: string;
  resourceIds: readonly string[];
  /** The route being edited, or an id chosen before (preferred). */
  preferredRouteId: string | null;
  /** Route ids the connection carried before the save. */
  routeIdsBefore: ReadonlySet<string>;
}

/** Which route of the answered connection to select after a save. */
export function chooseRouteAfterSave(connection: Pick<AppConnection, "subscriptions">, choice: RouteChoice): string | null {
  const candidates: string[] = [];
  for (const subscription of connection.subscriptions) {
    const routeId = subscription.routeId;
    if (!routeId || subscription.channelId !== choice.channelId) continue;
    if (!choice.resourceIds.includes(subscription.externalResourceId)) continue;
    if (!candidates.includes(routeId)) candidates.push(routeId);
  }
  if (choice.preferredRouteId && candidates.includes(choice.preferredRouteId)) return choice.preferredRouteId;
  return candidates.find((id) => !choice.routeIdsBefore.has(id)) ?? candidates[0] ?? null;
}

/** After the background refresh: select the route only if the member has not moved on. */
export function shouldSelectAfterRefresh(current: string | null, draftMarker: string, preferred: string | null): boolean {
  return current === null || current === draftMarker || (preferred !== null && current === preferred);
}
