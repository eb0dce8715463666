import { createStore, type StoreApi } from "zustand/vanilla";
import type { AppConnection, AppResource, AppsClient, CatalogEntry } from "../api/appsClient";
import { failureMessage, isCorvaneApiError, isUnauthorized } from "../api/request";
import { PROVIDERS, providerInfo, wording, type ProviderInfo, type ProviderKey } from "./providers";
import { chosenOrFirst, listingWithRecent, recentStillPending, type RecentConnection } from "./connectionChoice";
import { cleanedAddress, readReturn } from "./returnParams";
import {
  allEvents,
  canSaveRoute,
  chooseRouteAfterSave,
  defaultResources,
  saveRouteBody,
  savedResourceIds,
  selectionValue,
  shouldSelectAfterRefresh,
  type RouteDraft,
} from "./routeEditing";
import { groupRoutes, routeCountText, selectableChannels, type AppRoute, type ChannelLike } from "./routeGrouping";

export const DRAFT_ROUTE = "__draft__";
export type AppsTab = "marketplace" | "installed";

export interface AppsViewState {
  catalog: CatalogEntry[];
  connections: AppConnection[];
  loading: boolean;
  tab: AppsTab;
  provider: ProviderKey;
  chosen: Partial<Record<ProviderKey, string>>;
  resources: Record<string, AppResource[]>;
  /** Connections whose resource list has answered (even with nothing). */
  resourcesLoaded: Record<string, boolean>;
  drafts: Record<ProviderKey, RouteDraft>;
  selectedRoute: string | null;
  starting: Partial<Record<ProviderKey, boolean>>;
  saving: Partial<Record<ProviderKey, boolean>>;
  finishing: boolean;
  removingId: string | null;
  confirmRemoval: AppConnection | null;
  removalRequested: string[];
  error: string | null;
  notice: string | null;
}

export interface AppsViewDeps {
  client: AppsClient;
  token: string | null;
  channels: () => readonly ChannelLike[];
  onSessionInvalid(): void;
  storage: Pick<Storage, "getItem" | "setItem" | "removeItem">;
  location: () => { href: string; search: string; hash: string };
  /** Rewrites the address without a new history entry. */
  replaceAddress(url: string): void;
  /** Leaves the interface for the consent page. */
  leaveFor(url: string): void;
}

function emptyDraft(provider: ProviderInfo): RouteDraft {
  return { resources: [], events: allEvents(provider), channelId: null, target: "all", boardId: null, listIds: [] };
}

function initialState(): AppsViewState {
  const drafts = Object.fromEntries(PROVIDERS.map((p) => [p.key, emptyDraft(p)])) as Record<ProviderKey, RouteDraft>;
  return {
    catalog: [],
    connections: [],
    loading: false,
    tab: "marketplace",
    provider: "github",
    chosen: {},
    resources: {},
    resourcesLoaded: {},
    drafts,
    selectedRoute: null,
    starting: {},
    saving: {},
    finishing: false,
    removingId: null,
    confirmRemoval: null,
    removalRequested: [],
    error: null,
    notice: null,
  };
}

export function manageableConnections(state: Pick<AppsViewState, "connections">, provider: ProviderKey): AppConnection[] {
  return state.connections.filter((c) => c.provider === provider && c.canManage);
}

/** The chosen id when it is still a manageable connection, else the first one. */
export function currentConnection(state: AppsViewState, provider: ProviderKey): AppConnection | null {
  return chosenOrFirst(manageableConnections(state, provider), state.chosen[provider]);
}

export function connectionName(connection: AppConnection): string {
  const p = providerInfo(connection.provider as ProviderKey);
  return connection.externalAccountLogin || wording.fallbackName(p);
}

export function connectionRouteCount(connection: AppConnection, channels: readonly ChannelLike[]): string {
  return routeCountText(groupRoutes(connection.provider as ProviderKey, connection, channels).length);
}

/** One Apps view's state and operations; answers that arrive after `close()` are dropped. */
export class AppsViewController {
  readonly store: StoreApi<AppsViewState> = createStore<AppsViewState>(() => initialState());
  private closed = false;
  private loadNumber = 0;
  private listings = 0;
  private recent: RecentConnection[] = [];
  private readonly requested = new Set<string>();

  constructor(private readonly deps: AppsViewDeps) {}

  close(): void {
    this.closed = true;
  }

  private get state(): AppsViewState {
    return this.store.getState();
  }

  private set(patch: Partial<AppsViewState> | ((state: AppsViewState) => Partial<AppsViewState>)): void {
    if (this.closed) return;
    this.store.setState(patch);
  }

  /** 401 ends the session and shows nothing; other failures show their message. */
  private fail(error: unknown, fallback: string): void {
    if (isUnauthorized(error)) {
      this.deps.onSessionInvalid();
      return;
    }
    this.set({ error: failureMessage(error, fallback) });
  }

  /** The workspace's channels as the route editor offers them. */
  routeChannels(): readonly ChannelLike[] {
    return this.deps.channels();
  }

  private selectable(): ChannelLike[] {
    return selectableChannels(this.deps.channels());
  }

  async load(): Promise<void> {
    const token = this.deps.token;
    if (!token) {
      this.set({ catalog: [], connections: [], loading: false });
      return;
    }
    const number = ++this.loadNumber;
    const listing = ++this.listings;
    this.set({ loading: true, error: null });
    try {
      const [catalog, connections] = await Promise.all([this.deps.client.listCatalog(token), this.deps.client.listInstallations(token)]);
      if (this.closed || number !== this.loadNumber) return;
      this.set({ catalog, connections: this.withRecent(connections, listing) });
      this.ensureResources();
    } catch (error) {
      if (this.closed || number !== this.loadNumber) return;
      this.fail(error, "Failed to load apps");
    } finally {
      if (!this.closed && number === this.loadNumber) this.set({ loading: false });
    }
  }

  /** Each provider's return parameters are checked on their own. */
  checkReturns(): void {
    if (!this.deps.token) return;
    for (const provider of PROVIDERS) void this.finishInstall(provider);
  }

  private async finishInstall(provider: ProviderInfo): Promise<void> {
    const token = this.deps.token;
    if (!token) return;
    const location = this.deps.location();
    const check = readReturn(provider, location.search, location.hash, this.deps.storage.getItem(provider.storageKey));
    if (check.kind === "none") return;
    if (check.kind === "error") {
      this.set({ error: check.message });
      this.deps.storage.removeItem(provider.storageKey);
      this.deps.replaceAddress(cleanedAddress(provider, location.href));
      return;
    }
    this.set({ finishing: true, error: null });
    try {
      const connection = await this.deps.client.forProvider(provider.key).completeInstall(token, check.body);
      if (this.closed) return;
      this.deps.storage.removeItem(provider.storageKey);
      this.recent = [...this.recent.filter((entry) => entry.connection.id !== connection.id), { connection, listingsBefore: this.listings }];
      this.set((state) => ({
        connections: [connection, ...state.connections.filter((c) => c.id !== connection.id)],
        tab: "installed",
        provider: provider.key,
        chosen: { ...state.chosen, [provider.key]: connection.id },
        selectedRoute: null,
        notice: wording.connectedNotice(provider),
        finishing: false,
      }));
      this.deps.replaceAddress(cleanedAddress(provider, this.deps.location().href));
      this.ensureResources();
    } catch (error) {
      if (this.closed) return;
      this.set({ finishing: false });
      this.fail(error, `Failed to complete ${provider.name} connection`);
    }
  }

  /** A listing's connections, keeping a connection finished after it was asked for. */
  private withRecent(listed: AppConnection[], listing: number): AppConnection[] {
    const connections = listingWithRecent(listed, this.recent, listing);
    this.recent = recentStillPending(this.recent, listing);
    return connections;
  }

  async startInstall(key: ProviderKey): Promise<void> {
    const token = this.deps.token;
    const provider = providerInfo(key);
    if (!token) return;
    this.set((state) => ({ provider: key, starting: { ...state.starting, [key]: true }, error: null }));
    try {
      const start = await this.deps.client.forProvider(key).createInstallUrl(token);
      if (this.closed) return;
      this.deps.storage.setItem(provider.storageKey, start.state);
      this.deps.leaveFor(start.installUrl);
    } catch (error) {
      if (this.closed) return;
      this.fail(error, `Failed to start ${provider.name} connection`);
      this.set((state) => ({ starting: { ...state.starting, [key]: false } }));
    }
  }

  setTab(tab: AppsTab): void {
    this.set({ tab });
    if (tab === "installed") this.autoSelectProvider();
  }

  /** On the Connections tab, move off a provider that has nothing to show. */
  autoSelectProvider(): void {
    const state = this.state;
    const hasAny = (key: ProviderKey) =>
      manageableConnections(state, key).length > 0 || state.connections.some((c) => c.provider === key && c.subscriptions.length > 0);
    if (hasAny(state.provider)) return;
    const other = PROVIDERS.find((p) => hasAny(p.key));
    if (other) this.selectProvider(other.key);
  }

  selectProvider(key: ProviderKey): void {
    this.set({ provider: key, selectedRoute: null });
    this.ensureResources();
  }

  selectConnection(key: ProviderKey, connectionId: string): void {
    const p = providerInfo(key);
    this.set((state) => {
      const cached = state.resources[connectionId] ?? [];
      const draft = { ...state.drafts[key], resources: defaultResources(key, cached), listIds: [] as string[] };
      if (key === "trello") draft.boardId = cached[0]?.id ?? null;
      return { provider: key, chosen: { ...state.chosen, [key]: connectionId }, selectedRoute: null, drafts: { ...state.drafts, [p.key]: draft } };
    });
    this.ensureResources();
  }

  /** Requests the chosen connection's resources once, and sets the default selection on arrival. */
  ensureResources(): void {
    const token = this.deps.token;
    const state = this.state;
    const key = state.provider;
    const connection = currentConnection(state, key);
    if (!token || !connection) return;
    if (state.chosen[key] !== connection.id) this.set({ chosen: { ...state.chosen, [key]: connection.id } });
    if (this.requested.has(connection.id)) return;
    this.requested.add(connection.id);
    const provider = providerInfo(key);
    void this.deps.client
      .forProvider(key)
      .listResources(token, connection.id)
      .then((resources) => {
        this.set((current) => {
          const draft = { ...current.drafts[key], resources: defaultResources(key, resources), listIds: [] as string[] };
          if (key === "trello" && !draft.boardId) draft.boardId = resources[0]?.id ?? null;
          return {
            resources: { ...current.resources, [connection.id]: resources },
            resourcesLoaded: { ...current.resourcesLoaded, [connection.id]: true },
            drafts: { ...current.drafts, [key]: draft },
          };
        });
      })
      .catch((error: unknown) => {
        this.requested.delete(connection.id);
        const current = this.state;
        const gone = !current.connections.some((c) => c.id === connection.id) || current.removalRequested.includes(connection.id);
        if (isCorvaneApiError(error) && error.status === 404 && gone) return;
        if (this.closed) return;
        this.fail(error, provider.listFailure);
      });
  }

  routesOf(connection: AppConnection): AppRoute[] {
    return groupRoutes(connection.provider as ProviderKey, connection, this.selectable());
  }

  updateDraft(key: ProviderKey, change: (draft: RouteDraft) => RouteDraft): void {
    this.set((state) => ({ drafts: { ...state.drafts, [key]: change(state.drafts[key]) } }));
  }

  selectRoute(route: AppRoute): void {
    const key = this.state.provider;
    if (route.legacy) {
      this.set({ selectedRoute: null, notice: "This legacy subscription can be removed. Create a new route to change its settings." });
      return;
    }
    const connection = currentConnection(this.state, key);
    const cached = connection ? (this.state.resources[connection.id] ?? []) : [];
    this.set({ selectedRoute: route.key, notice: null });
    this.updateDraft(key, (draft) => {
      const next = { ...draft, channelId: route.channelId, events: [...route.events] };
      if (key === "google_drive") {
        next.resources = cached.filter((r) => route.resourceIds.includes(r.id)).map((r) => selectionValue(key, r));
      } else if (key === "trello") {
        next.boardId = route.resourceIds[0] ?? null;
      } else {
        next.resources = [...route.resourceIds];
      }
      return next;
    });
  }

  newRoute(): void {
    const key = this.state.provider;
    const provider = providerInfo(key);
    const connection = currentConnection(this.state, key);
    const cached = connection ? (this.state.resources[connection.id] ?? []) : [];
    const firstChannel = this.selectable()[0]?.id ?? null;
    this.set({ error: null, notice: null, selectedRoute: DRAFT_ROUTE });
    this.updateDraft(key, (draft) => ({
      ...draft,
      channelId: draft.channelId ?? firstChannel,
      resources: defaultResources(key, cached),
      events: allEvents(provider),
      boardId: key === "trello" ? (cached[0]?.id ?? null) : draft.boardId,
      listIds: [],
    }));
  }

  canSave(): boolean {
    const state = this.state;
    const provider = providerInfo(state.provider);
    return canSaveRoute(provider, {
      token: this.deps.token,
      connection: currentConnection(state, state.provider),
      saving: state.saving[state.provider] === true,
      draft: this.effectiveDraft(),
    });
  }

  /** The draft with the destination defaulting to the first selectable channel. */
  effectiveDraft(): RouteDraft {
    const draft = this.state.drafts[this.state.provider];
    return draft.channelId ? draft : { ...draft, channelId: this.selectable()[0]?.id ?? null };
  }

  async saveRoute(): Promise<void> {
    const token = this.deps.token;
    const state = this.state;
    const key = state.provider;
    const provider = providerInfo(key);
    const connection = currentConnection(state, key);
    if (!token || !connection || !this.canSave()) return;
    const draft = this.effectiveDraft();
    const routeIdsBefore = new Set(connection.subscriptions.flatMap((s) => (s.routeId ? [s.routeId] : [])));
    const editing = state.selectedRoute && state.selectedRoute !== DRAFT_ROUTE ? state.selectedRoute : null;
    const resourceIds = savedResourceIds(key, draft, state.resources[connection.id] ?? []);
    this.set((s) => ({ saving: { ...s.saving, [key]: true }, error: null, notice: null }));
    try {
      const saved = await this.deps.client.forProvider(key).saveSubscriptions(token, saveRouteBody(provider, connection.id, editing, draft));
      if (this.closed) return;
      const chosen = chooseRouteAfterSave(saved, { channelId: draft.channelId ?? "", resourceIds, preferredRouteId: editing, routeIdsBefore });
      this.set((s) => {
        const exists = s.connections.some((c) => c.id === saved.id);
        return {
          connections: exists ? s.connections.map((c) => (c.id === saved.id ? saved : c)) : [saved, ...s.connections],
          selectedRoute: chosen ?? s.selectedRoute,
          drafts: { ...s.drafts, [key]: draft },
          notice: key === "railway" ? "Railway route saved. Corvane created the Railway webhooks automatically." : `${provider.name} route saved.`,
        };
      });
      void this.refreshAfterSave(token, saved.id, draft.channelId ?? "", resourceIds, editing ?? chosen, routeIdsBefore);
    } catch (error) {
      if (this.closed) return;
      this.fail(error, `Failed to save ${provider.name} route`);
    } finally {
      this.set((s) => ({ saving: { ...s.saving, [key]: false } }));
    }
  }

  private async refreshAfterSave(
    token: string,
    connectionId: string,
    channelId: string,
    resourceIds: string[],
    preferred: string | null,
    routeIdsBefore: ReadonlySet<string>,
  ): Promise<void> {
    const listing = ++this.listings;
    try {
      const connections = this.withRecent(await this.deps.client.listInstallations(token), listing);
      if (this.closed) return;
      const fresh = connections.find((c) => c.id === connectionId);
      const routeId = fresh ? chooseRouteAfterSave(fresh, { channelId, resourceIds, preferredRouteId: preferred, routeIdsBefore }) : null;
      this.set((s) => ({
        connections,
        selectedRoute: routeId && shouldSelectAfterRefresh(s.selectedRoute, DRAFT_ROUTE, preferred) ? routeId : s.selectedRoute,
      }));
    } catch {
      // The saved answer is already shown; a failed refresh changes nothing.
    }
  }

  async removeRoute(route: AppRoute): Promise<void> {
    const token = this.deps.token;
    const key = this.state.provider;
    const provider = providerInfo(key);
    if (!token) return;
    this.set((s) => ({ error: null, notice: null, selectedRoute: s.selectedRoute === route.key ? null : s.selectedRoute }));
    const requests = this.deps.client.forProvider(key);
    try {
      if (route.routeId) {
        await requests.deleteRoute(token, route.routeId);
      } else {
        await Promise.all(route.subscriptions.map((s) => requests.deleteSubscription(token, s.id)));
      }
      if (this.closed) return;
      const ids = new Set(route.subscriptions.map((s) => s.id));
      this.set((s) => ({
        connections: s.connections.map((c) => ({
          ...c,
          subscriptions: c.subscriptions.filter((sub) => (route.routeId ? sub.routeId !== route.routeId : !ids.has(sub.id))),
        })),
        notice: `${provider.name} route removed.`,
      }));
    } catch (error) {
      if (this.closed) return;
      this.fail(error, `Failed to remove ${provider.name} route`);
    }
  }

  askRemoveConnection(connection: AppConnection | null): void {
    if (this.state.removingId !== null) return;
    this.set({ confirmRemoval: connection });
  }

  async confirmRemoveConnection(): Promise<void> {
    const token = this.deps.token;
    const connection = this.state.confirmRemoval;
    if (!token || !connection || this.state.removingId !== null) return;
    const provider = providerInfo(connection.provider as ProviderKey);
    this.set((s) => ({ removingId: connection.id, error: null, notice: null, removalRequested: [...s.removalRequested, connection.id] }));
    const dropRequest = (s: AppsViewState) => s.removalRequested.filter((id) => id !== connection.id);
    try {
      await this.deps.client.deleteInstallation(token, connection.id);
      this.dropConnection(connection, provider);
    } catch (error) {
      if (isCorvaneApiError(error) && error.status === 404) {
        this.dropConnection(connection, provider);
      } else if (isUnauthorized(error)) {
        this.set((s) => ({ removalRequested: dropRequest(s) }));
        this.deps.onSessionInvalid();
      } else {
        this.set((s) => ({ removalRequested: dropRequest(s), error: failureMessage(error, `Failed to remove ${provider.name} connection`) }));
      }
    } finally {
      this.set({ removingId: null, confirmRemoval: null });
    }
  }

  private dropConnection(connection: AppConnection, provider: ProviderInfo): void {
    this.recent = this.recent.filter((entry) => entry.connection.id !== connection.id);
    this.set((s) => {
      const resources = { ...s.resources };
      delete resources[connection.id];
      const chosen = { ...s.chosen };
      for (const key of Object.keys(chosen) as ProviderKey[]) if (chosen[key] === connection.id) delete chosen[key];
      return {
        connections: s.connections.filter((c) => c.id !== connection.id),
        resources,
        chosen,
        selectedRoute: null,
        notice: `${provider.name} connection removed.`,
      };
    });
  }
}
