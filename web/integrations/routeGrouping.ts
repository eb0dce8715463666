import type { AppConnection, AppSubscription } from "../api/appsClient";
import type { ProviderKey } from "./providers";

// Routes are never sent: they are a connection's subscriptions grouped by
// route id, or for legacy subscriptions by channel (and, for Trello, board).

export interface ChannelLike {
  id: string;
  name: string;
  is_dm?: boolean | null;
}

export interface AppRoute {
  key: string;
  routeId: string | null;
  legacy: boolean;
  channelId: string;
  channelName: string;
  resourceIds: string[];
  resourceNames: string[];
  events: string[];
  eventSummary: string;
  canManage: boolean;
  subscriptions: AppSubscription[];
}

/** Channels a route may post into: no direct conversations, no assistant. */
export function selectableChannels<T extends ChannelLike>(channels: readonly T[]): T[] {
  return channels.filter((channel) => channel.is_dm !== true && channel.name.toLowerCase() !== "assistant");
}

export function eventSummary(events: readonly string[]): string {
  if (events.length === 0) return "No events";
  if (events.length === 1) return events[0] ?? "";
  return `${events.length} events`;
}

export function resourceSummary(names: readonly string[]): string {
  if (names.length === 0) return "No resources";
  if (names.length === 1) return names[0] ?? "";
  return `${names.length} resources`;
}

export function routeCountText(n: number): string {
  return n === 1 ? `${n} route` : `${n} routes`;
}

export function routeKey(provider: ProviderKey, subscription: AppSubscription): string {
  if (subscription.routeId) return subscription.routeId;
  const legacy = `legacy:${subscription.channelId}`;
  return provider === "trello" ? `${legacy}:${subscription.externalResourceId}` : legacy;
}

export function groupRoutes(
  provider: ProviderKey,
  connection: Pick<AppConnection, "subscriptions">,
  channels: readonly ChannelLike[],
): AppRoute[] {
  const routes = new Map<string, AppRoute>();
  for (const subscription of connection.subscriptions) {
    const key = routeKey(provider, subscription);
    let route = routes.get(key);
    if (!route) {
      const channel = channels.find((candidate) => candidate.id === subscription.channelId);
      route = {
        key,
        routeId: subscription.routeId ?? null,
        legacy: !subscription.routeId,
        channelId: subscription.channelId,
        channelName: channel?.name ?? "channel",
        resourceIds: [],
        resourceNames: [],
        events: [...subscription.events],
        eventSummary: eventSummary(subscription.events),
        canManage: true,
        subscriptions: [],
      };
      routes.set(key, route);
    }
    route.resourceIds.push(subscription.externalResourceId);
    route.resourceNames.push(subscription.externalResourceName);
    route.canManage = route.canManage && subscription.canManage;
    route.subscriptions.push(subscription);
  }
  return [...routes.values()];
}

/** Providers' visible subscriptions where the member manages no connection of that provider. */
export function visibleRouteCounts(connections: readonly AppConnection[], order: readonly ProviderKey[]): Map<ProviderKey, number> {
  const counts = new Map<ProviderKey, number>();
  for (const key of order) {
    const ofProvider = connections.filter((connection) => connection.provider === key);
    if (ofProvider.some((connection) => connection.canManage)) continue;
    const count = ofProvider.reduce((sum, connection) => sum + connection.subscriptions.length, 0);
    if (count > 0) counts.set(key, count);
  }
  return counts;
}
