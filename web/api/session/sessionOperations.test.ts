// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setSessionNavigator } from "./navigation";
import { registerSessionHook } from "./sessionHooks";
import { sessionStore } from "./sessionState";
import { applySession, onSessionInvalid, signOut } from "./sessionOperations";

const navigate = vi.fn();
const unregister: Array<() => void> = [];

beforeEach(() => {
  localStorage.clear();
  navigate.mockReset();
  setSessionNavigator(navigate);
  window.history.replaceState(null, "", "/");
  sessionStore.setState({ token: "in-memory" });
});

afterEach(() => {
  vi.unstubAllGlobals();
  unregister.splice(0).forEach((off) => off());
});

function trackHooks() {
  const ran: string[] = [];
  for (const name of ["resetMessageStore", "resetTaskStore", "disconnectRealtime", "closeInvitationDialogs"] as const) {
    unregister.push(registerSessionHook(name, () => ran.push(name)));
  }
  return ran;
}

describe("applySession", () => {
  it("stores the session and opens the workspace when an organization is bound", () => {
    applySession({ token: "t", userId: "u", orgId: "o" });
    expect({ ...localStorage }).toEqual({ token: "t", userId: "u", orgId: "o" });
    expect(navigate).toHaveBeenCalledWith("/", undefined);
  });

  it("opens the chooser, replacing the entry, without an organization", () => {
    localStorage.setItem("orgId", "stale");
    applySession({ token: "t", userId: "u", orgId: null });
    expect(localStorage.getItem("orgId")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/select-workspace", { replace: true });
  });
});

describe("signOut", () => {
  it("clears the session even when the logout request cannot be sent", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Promise.reject(new TypeError("Failed to fetch"))));
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const ran = trackHooks();
    localStorage.setItem("token", "t");
    localStorage.setItem("theme", "dark");
    await signOut({ inviteToken: "inv" });
    expect({ ...localStorage }).toEqual({ theme: "dark" });
    expect(ran).toEqual(["resetMessageStore", "disconnectRealtime", "resetTaskStore", "closeInvitationDialogs"]);
    expect(sessionStore.getState().token).toBeNull();
    expect(warn).toHaveBeenCalledWith("[MainApp] Logout request failed, clearing local session anyway:", expect.any(TypeError));
    expect(navigate).toHaveBeenCalledWith("/login?inviteToken=inv", undefined);
    warn.mockRestore();
  });

  it("sends the logout with the token and can lead to invitation sign-up", async () => {
    const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => new Response("", { status: 500 }));
    vi.stubGlobal("fetch", fetchMock);
    localStorage.setItem("token", "t");
    await signOut({ inviteToken: "inv", redirectTo: "accept_invite_signup" });
    const init = fetchMock.mock.calls[0]?.[1];
    expect(new Headers(init?.headers).get("Authorization")).toBe("Bearer t");
    expect(init?.keepalive).toBe(true);
    expect(navigate).toHaveBeenCalledWith("/signup?inviteToken=inv&flow=acceptInvite", { replace: true });
  });

  it("ignores the invitation redirect without a token to carry", async () => {
    await signOut({ inviteToken: "  ", redirectTo: "accept_invite_signup" });
    expect(navigate).toHaveBeenCalledWith("/login", undefined);
  });
});

describe("onSessionInvalid", () => {
  it("resets, clears and goes to sign-in keeping only the invitation token", () => {
    const ran = trackHooks();
    window.history.replaceState(null, "", "/?inviteToken=abc&email=x%40y.z&channelId=c");
    localStorage.setItem("token", "t");
    onSessionInvalid();
    expect(ran).toEqual(["resetMessageStore", "resetTaskStore", "disconnectRealtime", "closeInvitationDialogs"]);
    expect(sessionStore.getState().token).toBeNull();
    expect(localStorage.getItem("token")).toBeNull();
    expect(navigate).toHaveBeenCalledWith("/login?inviteToken=abc", { replace: true });
  });
});
