// @vitest-environment jsdom
import { beforeEach, describe, expect, it } from "vitest";
import { makeToken } from "../../test/tokens";
import { clearStoredSession, getStoredToken, hasSession, needsWorkspaceSelection } from "./storage";

const future = Math.floor(Date.now() / 1000) + 3600;

function seed(token: string) {
  localStorage.setItem("token", token);
  localStorage.setItem("userId", "u-1");
  localStorage.setItem("orgId", "org-1");
  localStorage.setItem("orgSwitching", "{}");
  localStorage.setItem("theme", "dark");
  localStorage.setItem("corvane.github.installState", "x");
  sessionStorage.setItem("checkoutSessionId", "cs");
  sessionStorage.setItem("checkoutPlanId", "plan");
  sessionStorage.setItem("other", "kept");
}

beforeEach(() => {
  localStorage.clear();
  sessionStorage.clear();
});

describe("clearStoredSession", () => {
  it("removes exactly the session keys", () => {
    seed("t");
    clearStoredSession();
    expect({ ...localStorage }).toEqual({ theme: "dark", "corvane.github.installState": "x" });
    expect({ ...sessionStorage }).toEqual({ other: "kept" });
  });
});

describe("getStoredToken", () => {
  it("returns a usable token and keeps the session", () => {
    const token = makeToken({ sub: "u-1", exp: future, orgId: "org-1" });
    seed(token);
    expect(getStoredToken()).toBe(token);
    expect(localStorage.getItem("userId")).toBe("u-1");
    expect(hasSession()).toBe(true);
    expect(needsWorkspaceSelection()).toBe(false);
  });

  it.each([
    ["unreadable", "a.not-base64!.b"],
    ["blank subject", makeToken({ sub: " " })],
    ["expired", makeToken({ sub: "u", exp: 1 })],
  ])("clears the stored session for an %s token", (_name, token) => {
    seed(token);
    expect(getStoredToken()).toBeNull();
    expect(localStorage.getItem("token")).toBeNull();
    expect(localStorage.getItem("userId")).toBeNull();
    expect(localStorage.getItem("orgSwitching")).toBeNull();
    expect(localStorage.getItem("theme")).toBe("dark");
  });

  it("needs workspace selection for a token with a blank orgId", () => {
    seed(makeToken({ sub: "u", orgId: " " }));
    expect(needsWorkspaceSelection()).toBe(true);
  });

  it("has no session and needs no selection without a token", () => {
    expect(hasSession()).toBe(false);
    expect(needsWorkspaceSelection()).toBe(false);
  });
});
