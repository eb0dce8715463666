import { describe, expect, it } from "vitest";
import type { AppSubscription } from "../api/appsClient";
import { providerInfo } from "./providers";
import { canSaveRoute, chooseRouteAfterSave, saveRouteBody, shouldSelectAfterRefresh, toggleAllResources, toggleEvent, toggleResource, toggleTrelloList, type RouteDraft } from "./routeEditing";

const drive = providerInfo("google_drive");
const github = providerInfo("github");

describe("toggling", () => {
  it("refuses a sixth Drive resource and allows removing one", () => {
    const five = ["a", "b", "c", "d", "e"];
    expect(toggleResource(drive, five, "f")).toEqual(five);
    expect(toggleResource(drive, five, "c")).toEqual(["a", "b", "d", "e"]);
    expect(toggleResource(github, five, "f")).toHaveLength(6);
  });

  it("'All' selects every loaded resource, or none when all are selected", () => {
    const resources = [{ id: "1", name: "a" }, { id: "2", name: "b" }];
    expect(toggleAllResources("github", resources, ["1"])).toEqual(["1", "2"]);
    expect(toggleAllResources("github", resources, ["2", "1"])).toEqual([]);
  });

  it.each([
    { name: "from all lists, one removed", selected: [], toggle: "l2", expected: ["l1", "l3"] },
    { name: "adding the last missing list means all again", selected: ["l1", "l3"], toggle: "l2", expected: [] },
    { name: "removing from a partial selection", selected: ["l1", "l3"], toggle: "l3", expected: ["l1"] },
  ])("Trello lists: $name", ({ selected, toggle, expected }) => {
    expect(toggleTrelloList(["l1", "l2", "l3"], selected, toggle)).toEqual(expected);
  });

  it("keeps the last selected event", () => {
    expect(toggleEvent(["push"], "push")).toEqual(["push"]);
    expect(toggleEvent(["push", "issues"], "push")).toEqual(["issues"]);
    expect(toggleEvent(["push"], "issues")).toEqual(["push", "issues"]);
  });
});

const draft = (over: Partial<RouteDraft>): RouteDraft => ({ resources: [], events: ["push"], channelId: "c1", target: "all", boardId: null, listIds: [], ...over });

describe("saving", () => {
  it.each([
    { name: "GitHub with a repository", key: "github" as const, d: draft({ resources: ["1"] }), ok: true },
    { name: "GitHub without one", key: "github" as const, d: draft({}), ok: false },
    { name: "Drive above five (an older route)", key: "google_drive" as const, d: draft({ resources: ["1", "2", "3", "4", "5", "6"] }), ok: false },
    { name: "Calendar with five", key: "google_calendar" as const, d: draft({ resources: ["1", "2", "3", "4", "5"] }), ok: true },
    { name: "Trello with a board and no lists", key: "trello" as const, d: draft({ boardId: "b" }), ok: true },
    { name: "no destination", key: "github" as const, d: draft({ resources: ["1"], channelId: null }), ok: false },
  ])("$name", ({ key, d, ok }) => {
    expect(canSaveRoute(providerInfo(key), { token: "t", connection: { canManage: true }, saving: false, draft: d })).toBe(ok);
  });

  it("never saves another's connection or while a save runs", () => {
    const d = draft({ resources: ["1"] });
    expect(canSaveRoute(github, { token: "t", connection: { canManage: false }, saving: false, draft: d })).toBe(false);
    expect(canSaveRoute(github, { token: "t", connection: { canManage: true }, saving: true, draft: d })).toBe(false);
  });

  it("sends the provider's own fields, and a route id only when editing", () => {
    expect(saveRouteBody(providerInfo("vercel"), "i", null, draft({ resources: ["p"], target: "preview" }))).toEqual({
      installationId: "i",
      channelId: "c1",
      events: ["push"],
      projectIds: ["p"],
      target: "preview",
    });
    expect(saveRouteBody(providerInfo("trello"), "i", "R", draft({ boardId: "b" }))).toEqual({
      installationId: "i",
      channelId: "c1",
      routeId: "R",
      events: ["push"],
      boardId: "b",
      listIds: [],
    });
  });
});

describe("the route chosen after a save", () => {
  const s = (id: string, routeId: string | null, channelId: string, resource: string): AppSubscription => ({
    id,
    routeId,
    channelId,
    externalResourceId: resource,
    externalResourceName: resource,
    events: ["push"],
    canManage: true,
  });
  const connection = { subscriptions: [s("1", "OLD", "c1", "r1"), s("2", "NEW", "c1", "r1"), s("3", "ELSE", "c2", "r1"), s("4", null, "c1", "r1")] };

  it.each([
    { name: "the edited route when it matches", preferred: "OLD", before: ["OLD"], expected: "OLD" },
    { name: "else the first new route", preferred: null, before: ["OLD"], expected: "NEW" },
    { name: "else the first matching one", preferred: null, before: ["OLD", "NEW"], expected: "OLD" },
    { name: "not a route of another channel", preferred: "ELSE", before: ["OLD", "NEW", "ELSE"], expected: "OLD" },
  ])("$name", ({ preferred, before, expected }) => {
    expect(chooseRouteAfterSave(connection, { channelId: "c1", resourceIds: ["r1"], preferredRouteId: preferred, routeIdsBefore: new Set(before) })).toBe(expected);
  });

  it("selects after the refresh only when the member has not moved on", () => {
    expect(shouldSelectAfterRefresh(null, "D", "R")).toBe(true);
    expect(shouldSelectAfterRefresh("D", "D", "R")).toBe(true);
    expect(shouldSelectAfterRefresh("R", "D", "R")).toBe(true);
    expect(shouldSelectAfterRefresh("OTHER", "D", "R")).toBe(false);
  });
});
