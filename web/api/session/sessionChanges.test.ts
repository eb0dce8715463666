// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeToken } from "../../test/tokens";
import { handleWorkspaceAccessRevoked } from "./accessRevoked";
import { setSessionNavigator } from "./navigation";
import { switchWorkspace } from "./orgSwitch";
import { registerSessionHook } from "./sessionHooks";
import { sessionStore } from "./sessionState";
import { onSessionTransition } from "./transition";

const navigate = vi.fn();
const offs: Array<() => void> = [];
const oldToken = makeToken({ sub: "u", orgId: "org-a" });
const newToken = makeToken({ sub: "u", orgId: "org-b" });

type Route = (url: string, init?: RequestInit) => Response | Promise<Response>;
function stubFetch(route: Route) {
  const fetchMock = vi.fn(async (url: string, init?: RequestInit) => route(String(url), init));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

const context = (extra = {}) => ({ token: oldToken, activeOrgId: "org-a", orgName: "Beta", isDark: false, bgColor: "rgb(250, 250, 250)", ...extra });

beforeEach(() => {
  localStorage.clear();
  navigate.mockReset();
  setSessionNavigator(navigate);
  sessionStore.setState({ token: oldToken, transitioning: false, switchMarker: null, activeOrgId: "org-a" });
  document.body.innerHTML = '<div id="org-switch-splash" style="display: none"></div>';
  localStorage.setItem("token", oldToken);
  localStorage.setItem("orgId", "org-a");
});

afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
  offs.splice(0).forEach((off) => off());
});

describe("onSessionTransition", () => {
  it("resets the workspace state, stores the token and follows the destination", async () => {
    const ran: string[] = [];
    let transitioningDuringReset = false;
    offs.push(
      registerSessionHook("resetMessageStore", () => {
        ran.push("messages");
        transitioningDuringReset = sessionStore.getState().transitioning;
      }),
      registerSessionHook("disconnectRealtime", () => ran.push("socket")),
      registerSessionHook("closeFrameDialogs", () => ran.push("dialogs")),
    );
    const check = vi.fn(async () => ({ allowed: false, requiresPlanSelection: true, unavailable: false, sessionInvalid: false }));
    await onSessionTransition(newToken, "org-b", { checkAccess: check });
    expect(ran).toEqual(["messages", "socket", "dialogs"]);
    expect(transitioningDuringReset).toBe(true);
    expect(sessionStore.getState()).toMatchObject({ token: newToken, transitioning: false });
    expect(localStorage.getItem("token")).toBe(newToken);
    expect(localStorage.getItem("orgId")).toBe("org-b");
    expect(navigate).toHaveBeenCalledWith("/select-plan", { replace: true });
  });

  it("goes to the no-workspace screen without an organization", async () => {
    await onSessionTransition(newToken, null);
    expect(localStorage.getItem("orgId")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/onboarding/no-org", { replace: true });
  });
});

describe("switchWorkspace", () => {
  it("shows the splash, switches, transitions and clears the switch marker", async () => {
    let splashDuringRequest = "";
    const fetchMock = stubFetch((url, init) => {
      if (url.endsWith("/auth/switch-org")) {
        splashDuringRequest = document.getElementById("org-switch-splash")?.textContent ?? "";
        expect(JSON.parse(localStorage.getItem("orgSwitching") ?? "{}")).toEqual({ orgName: "Beta", bgColor: "rgb(250, 250, 250)", isDark: false });
        expect(JSON.parse(String(init?.body))).toEqual({ orgId: "org-b" });
        return Response.json({ token: newToken, orgId: "org-b" });
      }
      return Response.json({ allowed: true, requiresPlanSelection: false });
    });
    expect(await switchWorkspace("org-b", { ...context(), now: () => 42 })).toBe(true);
    expect(splashDuringRequest).toBe("Switching to Beta...");
    expect(sessionStore.getState().switchMarker).toBe("transition:org-b:42");
    expect(localStorage.getItem("token")).toBe(newToken);
    expect(localStorage.getItem("orgSwitching")).toBeNull();
    expect(document.getElementById("org-switch-splash")?.style.display).toBe("none");
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
    expect(fetchMock).toHaveBeenCalledTimes(2);
  });

  it("answers at once for the active organization or without a token", async () => {
    const fetchMock = stubFetch(() => Response.json({}));
    expect(await switchWorkspace("org-a", context())).toBe(true);
    expect(await switchWorkspace("org-b", context({ token: null }))).toBe(false);
    expect(fetchMock).not.toHaveBeenCalled();
  });

  it.each<[string, Route]>([
    ["a refusal", () => Response.json({ error: "Not a member" }, { status: 403 })],
    ["an answer without a token", () => Response.json({ orgId: "org-b" })],
    ["a transport failure", () => Promise.reject(new TypeError("Failed to fetch"))],
  ])("leaves the session untouched after %s", async (_name, route) => {
    stubFetch(route);
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    expect(await switchWorkspace("org-b", context())).toBe(false);
    expect(localStorage.getItem("token")).toBe(oldToken);
    expect(localStorage.getItem("orgSwitching")).toBeNull();
    expect(document.getElementById("org-switch-splash")?.style.display).toBe("none");
    expect(error.mock.calls[0]?.[0]).toBe("[MainApp] Failed to switch org:");
    expect(navigate).not.toHaveBeenCalled();
  });

  it("ends the session on 401", async () => {
    stubFetch(() => Response.json({ error: "expired" }, { status: 401 }));
    expect(await switchWorkspace("org-b", context())).toBe(false);
    expect(localStorage.getItem("token")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/login", { replace: true });
  });
});

describe("handleWorkspaceAccessRevoked", () => {
  it("ignores events for another organization", async () => {
    await handleWorkspaceAccessRevoked({ orgId: "org-z", replacementToken: newToken, replacementOrgId: "org-b" });
    expect(localStorage.getItem("token")).toBe(oldToken);
    expect(navigate).not.toHaveBeenCalled();
  });

  it("moves to the replacement session for the active organization", async () => {
    stubFetch(() => Response.json({ allowed: true }));
    await handleWorkspaceAccessRevoked({ orgId: "org-a", replacementToken: newToken, replacementOrgId: "org-b" });
    expect(localStorage.getItem("token")).toBe(newToken);
    expect(navigate).toHaveBeenCalledWith("/", { replace: true });
  });

  it("ends the session when no replacement token comes with it", async () => {
    await handleWorkspaceAccessRevoked({ orgId: "org-a", replacementToken: null, replacementOrgId: null });
    expect(localStorage.getItem("token")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/login", { replace: true });
  });
});
