import { describe, expect, it } from "vitest";
import type { AppSubscription } from "../api/appsClient";
import { eventSummary, groupRoutes, resourceSummary, routeCountText, selectableChannels, visibleRouteCounts } from "./routeGrouping";

const channels = [
  { id: "c1", name: "engineering" },
  { id: "c2", name: "random" },
  { id: "dm", name: "DM-ada-grace", is_dm: true },
  { id: "as", name: "Assistant" },
];

function sub(id: string, over: Partial<AppSubscription>): AppSubscription {
  return { id, routeId: null, channelId: "c1", externalResourceId: "r1", externalResourceName: "one", events: ["push"], canManage: true, ...over };
}

describe("groupRoutes", () => {
  it.each([
    {
      name: "legacy subscriptions of one channel form one route",
      provider: "github" as const,
      subs: [sub("a", { externalResourceId: "r1" }), sub("b", { externalResourceId: "r2", externalResourceName: "two" }), sub("c", { channelId: "c2" })],
      keys: ["legacy:c1", "legacy:c2"],
      resources: [["r1", "r2"], ["r1"]],
    },
    {
      name: "Trello legacy routes are keyed by channel and board",
      provider: "trello" as const,
      subs: [sub("a", { externalResourceId: "b1" }), sub("b", { externalResourceId: "b2" })],
      keys: ["legacy:c1:b1", "legacy:c1:b2"],
      resources: [["b1"], ["b2"]],
    },
    {
      name: "route ids group across resources, legacy apart",
      provider: "github" as const,
      subs: [sub("a", { routeId: "R" }), sub("b", { routeId: "R", externalResourceId: "r2" }), sub("c", {})],
      keys: ["R", "legacy:c1"],
      resources: [["r1", "r2"], ["r1"]],
    },
  ])("$name", ({ provider, subs, keys, resources }) => {
    const routes = groupRoutes(provider, { subscriptions: subs }, channels);
    expect(routes.map((r) => r.key)).toEqual(keys);
    expect(routes.map((r) => r.resourceIds)).toEqual(resources);
  });

  it("may-manage holds only when every subscription may be managed; unknown channels read 'channel'", () => {
    const [route] = groupRoutes("github", { subscriptions: [sub("a", { routeId: "R", channelId: "gone" }), sub("b", { routeId: "R", canManage: false })] }, channels);
    expect(route?.canManage).toBe(false);
    expect(route?.channelName).toBe("channel");
    expect(route?.legacy).toBe(false);
    expect(route?.eventSummary).toBe("push");
  });
});

describe("summaries", () => {
  it.each([
    [eventSummary([]), "No events"],
    [eventSummary(["push"]), "push"],
    [eventSummary(["push", "issues"]), "2 events"],
    [resourceSummary([]), "No resources"],
    [resourceSummary(["web"]), "web"],
    [resourceSummary(["a", "b", "c"]), "3 resources"],
    [routeCountText(1), "1 route"],
    [routeCountText(0), "0 routes"],
    [routeCountText(2), "2 routes"],
  ])("%s is %s", (actual, expected) => expect(actual).toBe(expected));

  it("offers no direct conversations and no assistant", () => {
    expect(selectableChannels(channels).map((c) => c.id)).toEqual(["c1", "c2"]);
  });

  it("counts visible routes only for providers without a connection of one's own", () => {
    const counts = visibleRouteCounts(
      [
        { id: "x", provider: "github", canManage: false, subscriptions: [sub("a", {}), sub("b", {})] },
        { id: "y", provider: "trello", canManage: true, subscriptions: [sub("c", {})] },
        { id: "z", provider: "trello", canManage: false, subscriptions: [sub("d", {})] },
      ],
      ["github", "google_drive", "trello"],
    );
    expect([...counts.entries()]).toEqual([["github", 2]]);
  });
});
