import { z } from "zod";
import { PROVIDERS, type ProviderInfo, type ProviderKey } from "../integrations/providers";
import { buildUrl, type UrlPart } from "./buildUrl";
import { chatApiUrl } from "./config";
import { CorvaneApiError, requestEmpty, requestJson, type JsonValue } from "./request";

// The apps client: one record of requests for the app catalog, connections
// and routes, made from the provider table rather than six copies.

const catalogEntrySchema = z.object({
  provider: z.string(),
  description: z.string().nullish(),
  configured: z.boolean().optional().default(false),
});
export type CatalogEntry = z.infer<typeof catalogEntrySchema>;

const subscriptionSchema = z.object({
  id: z.string(),
  routeId: z.string().nullish(),
  channelId: z.string(),
  externalResourceId: z.union([z.string(), z.number()]).transform(String),
  externalResourceName: z.string().nullish().transform((value) => value ?? ""),
  events: z.array(z.string()).default([]),
  canManage: z.boolean().optional().default(false),
});
export type AppSubscription = z.infer<typeof subscriptionSchema>;

const connectionSchema = z.object({
  id: z.string(),
  provider: z.string(),
  externalAccountLogin: z.string().nullish(),
  canManage: z.boolean().optional().default(false),
  subscriptions: z.array(subscriptionSchema).default([]),
});
export type AppConnection = z.infer<typeof connectionSchema>;

const installStartSchema = z.object({ installUrl: z.string(), state: z.string() });
export type InstallStart = z.infer<typeof installStartSchema>;

/** A resource of any provider, read into one shape. */
export interface AppResource {
  id: string;
  name: string;
  /** Drive: what routes are saved with. */
  resourceKey?: string;
  /** "Private", "Primary", "Shared drive", "Folder" */
  badge?: string;
  /** Vercel team, Railway workspace. */
  tag?: string;
  /** Trello lists. */
  lists?: { id: string; name: string }[];
}

const looseRecord = z.record(z.string(), z.unknown());

function text(value: unknown): string {
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : "";
}

export function readResource(provider: ProviderKey, raw: Record<string, unknown>): AppResource {
  const id = text(raw.id);
  switch (provider) {
    case "github":
      return { id, name: text(raw.full_name), badge: raw.private === true ? "Private" : undefined };
    case "google_drive":
      return { id, name: text(raw.name), resourceKey: text(raw.resourceKey), badge: raw.kind === "shared_drive" ? "Shared drive" : "Folder" };
    case "google_calendar":
      return { id, name: text(raw.summary), badge: raw.primary === true ? "Primary" : undefined };
    case "vercel":
      return { id, name: text(raw.name), tag: text(raw.teamName) || undefined };
    case "railway":
      return { id, name: text(raw.name), tag: text(raw.workspaceName) || undefined };
    case "trello": {
      const lists = Array.isArray(raw.lists) ? raw.lists : [];
      return {
        id,
        name: text(raw.name),
        lists: lists.flatMap((list: unknown) => {
          const parsed = looseRecord.safeParse(list);
          return parsed.success ? [{ id: text(parsed.data.id), name: text(parsed.data.name) }] : [];
        }),
      };
    }
  }
}

/** The save-route body without the provider's resource fields. */
export interface RouteSaveBase {
  installationId: string;
  channelId: string;
  routeId?: string;
  events: string[];
}
export type RouteSaveBody = RouteSaveBase & Record<string, JsonValue>;

/** What the Apps view needs from one provider, whatever its member names. */
export interface ProviderRequests {
  createInstallUrl(token: string): Promise<InstallStart>;
  completeInstall(token: string, body: Record<string, string>): Promise<AppConnection>;
  listResources(token: string, installationId: string): Promise<AppResource[]>;
  saveSubscriptions(token: string, body: RouteSaveBody): Promise<AppConnection>;
  deleteSubscription(token: string, subscriptionId: string): Promise<void>;
  deleteRoute(token: string, routeId: string): Promise<void>;
}

export interface AppsClient {
  buildAppsUrl(...parts: UrlPart[]): string;
  listCatalog(token: string): Promise<CatalogEntry[]>;
  listInstallations(token: string): Promise<AppConnection[]>;
  deleteInstallation(token: string, installationId: string): Promise<void>;
  forProvider(key: ProviderKey): ProviderRequests;
  /** The same requests under their own names: createGitHubInstallUrl, listGitHubRepositories… */
  [member: string]: unknown;
}

function providerRequests(build: (...parts: UrlPart[]) => string, p: ProviderInfo): ProviderRequests {
  return {
    async createInstallUrl(token) {
      const answer = await requestJson(build(p.segment, "install-url"), {
        method: "POST",
        token,
        fallbackError: `Failed to start ${p.name} installation`,
      });
      return installStartSchema.parse(answer);
    },
    async completeInstall(token, body) {
      const answer = await requestJson(build(p.segment, "complete"), {
        method: "POST",
        token,
        body,
        fallbackError: `Failed to finish ${p.name} installation`,
      });
      return connectionSchema.parse(answer);
    },
    async listResources(token, installationId) {
      const answer = await requestJson(build(p.segment, "installations", installationId, p.resourceKind), {
        token,
        fallbackError: p.listFailure,
      });
      const list = z.object({ [p.resourceKind]: z.array(looseRecord).default([]) }).parse(answer)[p.resourceKind] ?? [];
      return list.map((raw) => readResource(p.key, raw));
    },
    async saveSubscriptions(token, body) {
      const answer = await requestJson(build(p.segment, "subscriptions"), {
        method: "POST",
        token,
        body,
        fallbackError: `Failed to save ${p.name} subscriptions`,
      });
      return connectionSchema.parse(answer);
    },
    deleteSubscription(token, subscriptionId) {
      return requestEmpty(build(p.segment, "subscriptions", subscriptionId), {
        method: "DELETE",
        token,
        fallbackError: `Failed to remove ${p.name} subscription`,
      });
    },
    deleteRoute(token, routeId) {
      return requestEmpty(build(p.segment, "routes", routeId), {
        method: "DELETE",
        token,
        fallbackError: `Failed to remove ${p.name} route`,
      });
    },
  };
}

export function createAppsClient(baseUrl: string = chatApiUrl): AppsClient {
  const buildAppsUrl = (...parts: UrlPart[]): string => buildUrl(baseUrl, "apps", ...parts);
  const perProvider = new Map<ProviderKey, ProviderRequests>();
  const named: Record<string, unknown> = {};
  for (const p of PROVIDERS) {
    const requests = providerRequests(buildAppsUrl, p);
    perProvider.set(p.key, requests);
    named[`create${p.member}InstallUrl`] = requests.createInstallUrl;
    named[`complete${p.member}Install`] = requests.completeInstall;
    named[p.listMember] = requests.listResources;
    named[`save${p.member}Subscriptions`] = requests.saveSubscriptions;
    named[`delete${p.member}Subscription`] = requests.deleteSubscription;
    named[`delete${p.member}Route`] = requests.deleteRoute;
  }
  return {
    ...named,
    buildAppsUrl,
    async listCatalog(token) {
      const answer = await requestJson(buildAppsUrl("catalog"), { token, fallbackError: "Failed to load app catalog" });
      return z.object({ apps: z.array(catalogEntrySchema).default([]) }).parse(answer).apps;
    },
    async listInstallations(token) {
      const answer = await requestJson(buildAppsUrl("installations"), { token, fallbackError: "Failed to load app installations" });
      return z.object({ installations: z.array(connectionSchema).default([]) }).parse(answer).installations;
    },
    // Its own request: the failure text is the service's, else "HTTP {status}".
    async deleteInstallation(token, installationId) {
      const response = await fetch(buildAppsUrl("installations", installationId), {
        method: "DELETE",
        headers: { Authorization: `Bearer ${token}` },
      });
      if (response.ok) return;
      let payload: JsonValue | null = null;
      try {
        payload = JSON.parse(await response.text()) as JsonValue;
      } catch {
        payload = null;
      }
      const error =
        typeof payload === "object" && payload !== null && !Array.isArray(payload) && typeof payload.error === "string" && payload.error
          ? payload.error
          : `HTTP ${response.status}`;
      throw new CorvaneApiError(error, response.status, payload);
    },
    forProvider(key) {
      const requests = perProvider.get(key);
      if (!requests) throw new Error(`Unknown provider ${key}`);
      return requests;
    },
  };
}

/** The interface's one apps client. */
export const appsClient: AppsClient = createAppsClient();
