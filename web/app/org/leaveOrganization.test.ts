import { describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../../api/request";
import { handleLeaveOrganization, isLeavingOrganization } from "./leaveOrganization";

function deps(leave: () => Promise<{ token?: string | null; orgId?: string | null; error?: string }>, token: string | null = "t1") {
  return {
    token: () => token,
    leave: vi.fn(leave),
    transition: vi.fn(async () => {}),
    sessionInvalid: vi.fn(),
  };
}

describe("handleLeaveOrganization", () => {
  it("moves to the answered session; the id may be null", async () => {
    const d = deps(async () => ({ token: "t2", orgId: null }));
    await handleLeaveOrganization("org-1", d);
    expect(d.leave).toHaveBeenCalledWith("t1", "org-1");
    expect(d.transition).toHaveBeenCalledWith("t2", null);
  });

  it("without a token fails before any request", async () => {
    const d = deps(async () => ({ token: "t2" }), null);
    await expect(handleLeaveOrganization("org-1", d)).rejects.toThrow("Not authenticated");
    expect(d.leave).not.toHaveBeenCalled();
  });

  it("401 ends the session and reports it expired", async () => {
    const d = deps(async () => {
      throw new CorvaneApiError("Invalid or expired token", 401, null);
    });
    await expect(handleLeaveOrganization("org-1", d)).rejects.toThrow("Session expired");
    expect(d.sessionInvalid).toHaveBeenCalledOnce();
    expect(d.transition).not.toHaveBeenCalled();
  });

  it.each([
    { name: "the service's refusal", leave: async () => Promise.reject(new CorvaneApiError("You are the last owner", 409, null)), text: "You are the last owner" },
    { name: "an answer without token", leave: async () => ({ orgId: "x" }), text: "Failed to leave workspace" },
    { name: "an answer with an error", leave: async () => ({ error: "Nope" }), text: "Nope" },
  ])("$name fails without a transition", async ({ leave, text }) => {
    const d = deps(leave);
    await expect(handleLeaveOrganization("org-1", d)).rejects.toThrow(text);
    expect(d.transition).not.toHaveBeenCalled();
    expect(d.sessionInvalid).not.toHaveBeenCalled();
  });

  it("marks the organization as being left until the transition is done", async () => {
    const seen: boolean[] = [];
    const d = deps(async () => {
      seen.push(isLeavingOrganization("org-1"), isLeavingOrganization("org-2"));
      return { token: "t2", orgId: "org-2" };
    });
    d.transition.mockImplementation(async () => {
      seen.push(isLeavingOrganization("org-1"));
    });
    await handleLeaveOrganization("org-1", d);
    expect(seen).toEqual([true, false, true]);
    expect(isLeavingOrganization("org-1")).toBe(false);
  });
});
