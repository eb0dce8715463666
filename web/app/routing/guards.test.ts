import { describe, expect, it, vi } from "vitest";
import type { AccessResult } from "../../api/session/accessCheck";
import { guardRoute, type GuardContext, type GuardedRoute, type InviteCheck } from "./guards";

type Session = "none" | "needs-selection" | "workspace";

const access = (extra: Partial<AccessResult> = {}): AccessResult => ({
  allowed: true,
  requiresPlanSelection: false,
  unavailable: false,
  sessionInvalid: false,
  ...extra,
});

function context(session: Session, result: AccessResult = access(), invite: InviteCheck | null = null) {
  const ctx = {
    hasSession: () => session !== "none",
    needsWorkspaceSelection: () => session === "needs-selection",
    checkAccess: vi.fn(async () => result),
    validateInvite: vi.fn(async () => invite),
    clearStoredSession: vi.fn(),
  } satisfies GuardContext;
  return ctx;
}

const invite = (extra: Partial<InviteCheck>): InviteCheck => ({
  valid: false,
  userExists: false,
  replacedByNewerInvitation: false,
  reason: null,
  email: "ada@demo.test",
  ...extra,
});

describe("route guards by session state", () => {
  it.each<[GuardedRoute, string, Session, string | null]>([
    ["/", "", "none", "/login"],
    ["/", "", "needs-selection", "/select-workspace"],
    ["/", "?inviteToken=t", "needs-selection", null],
    ["/", "?channelId=c", "workspace", null],
    ["/signup", "?inviteToken=t&flow=acceptInvite", "none", null],
    ["/signup", "?inviteToken=t&flow=acceptInvite", "workspace", "/?inviteToken=t&flow=acceptInvite"],
    ["/signup", "", "needs-selection", "/select-workspace"],
    ["/login", "?inviteToken=t&email=a", "workspace", "/?inviteToken=t"],
    ["/login", "", "needs-selection", "/select-workspace"],
    ["/login", "", "none", null],
    ["/forgot-password", "?inviteToken=t", "workspace", "/"],
    ["/forgot-password", "", "none", null],
    ["/select-workspace", "", "none", "/login"],
    ["/select-workspace", "", "workspace", "/"],
    ["/select-workspace", "", "needs-selection", null],
    ["/onboarding/no-org", "", "none", "/login"],
    ["/onboarding/no-org", "", "workspace", "/"],
    ["/onboarding/no-org", "", "needs-selection", null],
    ["/select-plan", "", "none", "/login"],
    ["/select-plan", "", "needs-selection", "/select-workspace"],
    ["/payment-verification", "", "none", "/login"],
    ["/payment-verification", "", "needs-selection", "/select-workspace"],
    ["/payment-verification", "", "workspace", null],
  ])("%s%s with session %s -> %s", async (route, search, session, expected) => {
    expect(await guardRoute(route, new URLSearchParams(search), context(session))).toBe(expected);
  });
});

describe("access-checked routes", () => {
  it.each<[GuardedRoute, string, Partial<AccessResult>, string | null, boolean]>([
    ["/", "?inviteToken=t", { sessionInvalid: true, allowed: false }, "/login?inviteToken=t", true],
    ["/", "", { requiresPlanSelection: true, allowed: false }, "/select-plan", false],
    ["/", "", { unavailable: true, allowed: false }, null, false],
    ["/select-plan", "", { sessionInvalid: true, allowed: false }, "/login", true],
    ["/select-plan", "", { allowed: false }, "/", false],
    ["/select-plan", "", { requiresPlanSelection: true, allowed: false }, null, false],
    ["/select-plan", "", { unavailable: true, allowed: false }, null, false],
    ["/select-plan", "", {}, null, false],
  ])("%s%s with %j -> %s", async (route, search, result, expected, clears) => {
    const ctx = context("workspace", access(result));
    expect(await guardRoute(route, new URLSearchParams(search), ctx)).toBe(expected);
    expect(ctx.checkAccess).toHaveBeenCalledWith({ forceRefresh: route === "/select-plan" });
    expect(ctx.clearStoredSession).toHaveBeenCalledTimes(clears ? 1 : 0);
  });
});

describe("invitation links without a session", () => {
  it.each<[string, InviteCheck | null, string]>([
    ["valid, known account", invite({ valid: true, userExists: true }), "/login?inviteToken=t&email=ada%40demo.test"],
    ["already used", invite({ reason: "already_used", email: null }), "/login?inviteToken=t"],
    ["replaced", invite({ replacedByNewerInvitation: true }), "/login?inviteToken=t&email=ada%40demo.test"],
    ["valid, new account", invite({ valid: true }), "/signup?inviteToken=t&flow=acceptInvite"],
    ["expired", invite({ reason: "expired", userExists: true }), "/signup?inviteToken=t&flow=acceptInvite"],
    ["failed request", null, "/signup?inviteToken=t&flow=acceptInvite"],
  ])("%s", async (_name, check, expected) => {
    const ctx = context("none", access(), check);
    expect(await guardRoute("/", new URLSearchParams("inviteToken=t&flow=acceptInvite"), ctx)).toBe(expected);
    expect(ctx.validateInvite).toHaveBeenCalledWith("t");
  });
});
