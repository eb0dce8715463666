import { describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../../api/request";
import type { OrgMember } from "./orgAdminApi";
import { createMembersTabStore, type MembersTabContext } from "./membersTabStore";

const ada: OrgMember = { id: "u-ada", first_name: "Ada", last_name: "Lovelace", email: "ada@x.co", role: "member" };

function setup(role: string, api: MembersTabContext["api"] = {}) {
  const stubs = {
    listMembers: vi.fn(async (): Promise<OrgMember[]> => [ada]),
    listInvitations: vi.fn(async () => []),
    listAccessRequests: vi.fn(async () => []),
  };
  const context = {
    orgId: "org-1",
    token: "t",
    role,
    reloadFrameMembers: vi.fn(async () => {}),
    reloadFrameOrganizations: vi.fn(async () => {}),
    leaveOrganization: vi.fn(async () => {}),
    api: { ...stubs, ...api },
  };
  return { store: createMembersTabStore(context), context, stubs };
}

describe("members tab store", () => {
  it("a member viewer never asks for invitations or access requests", async () => {
    const { store, stubs } = setup("member");
    expect(store.getState().invitationsLoading).toBe(false);
    await store.getState().load();
    expect(stubs.listMembers).toHaveBeenCalledWith("t", "org-1");
    expect(stubs.listInvitations).not.toHaveBeenCalled();
    expect(stubs.listAccessRequests).not.toHaveBeenCalled();
    expect(store.getState().members).toEqual([ada]);
  });

  it("a failed load shows the service's text", async () => {
    const { store } = setup("admin", { listInvitations: vi.fn(async () => Promise.reject(new CorvaneApiError("HTTP 500", 500, null))) });
    vi.spyOn(console, "error").mockImplementation(() => {});
    await store.getState().load();
    expect(store.getState().notice).toEqual({ text: "HTTP 500", destructive: true });
    expect(store.getState().invitationsLoading).toBe(false);
  });

  it("after a change, refreshes everything at once and keeps the success notice when a reload fails", async () => {
    const changeMemberRole = vi.fn(async () => {});
    const { store, context, stubs } = setup("owner", { changeMemberRole });
    await store.getState().load();
    const before = store.getState().members;
    stubs.listMembers.mockRejectedValueOnce(new Error("offline"));
    vi.spyOn(console, "error").mockImplementation(() => {});
    await store.getState().changeRole(ada, "admin");
    expect(changeMemberRole).toHaveBeenCalledWith("t", "org-1", "u-ada", "admin");
    expect(context.reloadFrameMembers).toHaveBeenCalledOnce();
    expect(context.reloadFrameOrganizations).toHaveBeenCalledOnce();
    expect(stubs.listInvitations).toHaveBeenCalledTimes(2);
    expect(store.getState().notice).toEqual({ text: "Ada Lovelace is now admin.", destructive: false });
    expect(store.getState().members).toBe(before);
    expect(store.getState().runningKey).toBeNull();
  });

  it("one action at a time: a second one is ignored while the first runs", async () => {
    let finish: () => void = () => {};
    const removeMember = vi.fn(() => new Promise<void>((resolve) => (finish = resolve)));
    const changeMemberRole = vi.fn(async () => {});
    const { store } = setup("owner", { removeMember, changeMemberRole });
    store.getState().ask({ kind: "remove", member: ada });
    const running = store.getState().confirm();
    expect(store.getState().runningKey).toBe("remove:u-ada");
    await store.getState().changeRole(ada, "admin");
    store.getState().cancelConfirmation();
    expect(changeMemberRole).not.toHaveBeenCalled();
    expect(store.getState().confirmation).not.toBeNull();
    finish();
    await running;
    expect(store.getState().confirmation).toBeNull();
    expect(store.getState().notice?.text).toBe("Ada Lovelace was removed from the workspace.");
  });

  it("a failed leave shows the error and closes the confirmation", async () => {
    const { store, context } = setup("owner");
    context.leaveOrganization.mockRejectedValueOnce(new Error("You are the last owner"));
    store.getState().ask({ kind: "leave" });
    await store.getState().confirm();
    expect(context.leaveOrganization).toHaveBeenCalledWith("org-1");
    expect(store.getState().notice).toEqual({ text: "You are the last owner", destructive: true });
    expect(store.getState().confirmation).toBeNull();
  });

  it("invite rows: row errors, then normalised addresses and result rows", async () => {
    const sendInvitations = vi.fn(async () => ({ results: [{ email: "b@x.co", warning: null }], failed: [{ email: "ada@x.co", error: "Already a member of this workspace" }] }));
    const { store } = setup("member", { sendInvitations });
    store.getState().addInviteRow();
    store.getState().setInviteRow(0, "nope");
    await store.getState().sendInvitations();
    expect(store.getState().inviteErrors).toEqual(["Email 1: Please enter a valid email address", "Email 2: Please enter a valid email address"]);
    store.getState().setInviteRow(0, " B@X.co ");
    expect(store.getState().inviteErrors).toEqual([]);
    store.getState().setInviteRow(1, "ada@x.co");
    await store.getState().sendInvitations();
    expect(sendInvitations).toHaveBeenCalledWith("t", "org-1", ["b@x.co", "ada@x.co"]);
    expect(store.getState().inviteRows).toEqual([""]);
    expect(store.getState().inviteResults.map((r) => r.success)).toEqual([true, false]);
  });
});

describe("members tab store and a live role change", () => {
  it("a member made admin gets the managers' lists; the reverse drops them", async () => {
    const { store, stubs } = setup("member");
    await store.getState().load();
    expect(stubs.listAccessRequests).not.toHaveBeenCalled();
    await store.getState().roleChanged("admin");
    expect(stubs.listAccessRequests).toHaveBeenCalledOnce();
    expect(stubs.listInvitations).toHaveBeenCalledOnce();
    await store.getState().roleChanged("owner");
    expect(stubs.listAccessRequests).toHaveBeenCalledOnce();
    await store.getState().roleChanged("member");
    expect(store.getState().requests).toEqual([]);
  });
});
