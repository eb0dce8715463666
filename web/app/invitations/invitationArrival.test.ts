import { describe, expect, it, vi } from "vitest";
import type { InvitationDetails } from "../../api/invitations";
import { CorvaneApiError } from "../../api/request";
import { addressWithoutInvitation, InvitationArrival, type ArrivalOperations } from "./invitationArrival";
import type { InvitationPrompt } from "./invitationPrompt";

const valid: InvitationDetails = {
  valid: true,
  reason: null,
  email: "ada@demo.test",
  organizationName: "Orbit Labs",
  organizationId: "orbit",
  inviterName: "Grace Hopper",
  userExists: true,
  alreadyMember: false,
  acceptedAt: null,
  replacedByNewerInvitation: false,
  replacementToken: null,
};

function setup(overrides: Partial<ArrivalOperations> = {}) {
  let shown: InvitationPrompt | null = null;
  const ops = {
    session: () => "session",
    activeOrgId: () => "demo",
    validate: vi.fn(async (): Promise<InvitationDetails> => valid),
    accept: vi.fn(async () => ({ token: "joined", orgId: "orbit" })),
    prompt: () => shown,
    setPrompt: vi.fn((prompt: InvitationPrompt | null) => {
      shown = prompt;
    }),
    dropInvitationFromAddress: vi.fn(),
    signOutForInvitation: vi.fn(async () => {}),
    switchOrg: vi.fn(async () => true),
    openReplacement: vi.fn(),
    onSessionInvalid: vi.fn(),
    onSessionTransition: vi.fn(async () => {}),
    formatDate: () => "Jan 2, 2026",
    ...overrides,
  };
  const arrival = new InvitationArrival(ops);
  return { ops, arrival, shown: () => shown, state: () => arrival.state.getState() };
}

const rejected = (error: unknown) => vi.fn<ArrivalOperations["accept"]>(async () => Promise.reject(error));

describe("an invitation arriving in the workspace", () => {
  it("accepts a new invitation at once and moves into the new session", async () => {
    const { ops, arrival, shown } = setup();
    await arrival.arrive("t1", "Ada@Demo.test");
    expect(ops.validate).toHaveBeenCalledWith("t1", "session");
    expect(ops.accept).toHaveBeenCalledWith("t1", "session");
    expect(ops.onSessionTransition).toHaveBeenCalledWith("joined", "orbit");
    expect(shown()).toBeNull();
    expect(ops.dropInvitationFromAddress).not.toHaveBeenCalled();
  });

  it("asks to join, with the failure's text, when accepting at once failed; confirming tries again", async () => {
    const accept = rejected(new CorvaneApiError("Invitation already used", 409, null));
    const { ops, arrival, shown, state } = setup({ accept });
    await arrival.arrive("t1", "ada@demo.test");
    expect(shown()).toMatchObject({ title: "Join Orbit Labs?", action: "accept", confirmLabel: "Join Workspace" });
    expect(state()).toMatchObject({ promptError: "Invitation already used", acceptingToken: null });
    expect(ops.dropInvitationFromAddress).toHaveBeenCalledTimes(1);

    accept.mockResolvedValueOnce({ token: "joined", orgId: "orbit" });
    await arrival.confirm();
    expect(accept).toHaveBeenCalledTimes(2);
    expect(ops.onSessionTransition).toHaveBeenCalledWith("joined", "orbit");
    expect(state().promptError).toBeNull();
  });

  it("never accepts another e-mail's invitation; confirming signs out towards its sign-up", async () => {
    const { ops, arrival, shown } = setup();
    await arrival.arrive("t1", "linus@demo.test");
    expect(ops.accept).not.toHaveBeenCalled();
    expect(shown()).toMatchObject({ title: "Wrong Account for Invitation", action: "sign_out" });
    expect(ops.dropInvitationFromAddress).toHaveBeenCalled();
    await arrival.confirm();
    expect(ops.signOutForInvitation).toHaveBeenCalledWith("t1");
    expect(ops.accept).not.toHaveBeenCalled();
  });

  it("drops an older run's answer when a newer one started", async () => {
    let finishFirst: (details: InvitationDetails) => void = () => {};
    const validate = vi
      .fn<ArrivalOperations["validate"]>()
      .mockImplementationOnce(() => new Promise((resolve) => (finishFirst = resolve)))
      .mockResolvedValueOnce({ ...valid, valid: false, reason: "expired" });
    const { ops, arrival, shown } = setup({ validate });
    const first = arrival.arrive("old", "ada@demo.test");
    await arrival.arrive("new", "ada@demo.test");
    finishFirst(valid);
    await first;
    expect(ops.accept).not.toHaveBeenCalled();
    expect(shown()).toMatchObject({ token: "new", title: "Invitation Unavailable" });
  });

  it("shows a failed validation as unavailable", async () => {
    const { arrival, shown } = setup({ validate: vi.fn(async () => Promise.reject(new TypeError("network"))) });
    await arrival.arrive("t1", "ada@demo.test");
    expect(shown()).toMatchObject({ title: "Invitation Unavailable", description: "This invitation could not be validated right now.", actionable: false });
  });

  it("ends the session on a 401 from accept, without a prompt", async () => {
    const { ops, arrival, shown, state } = setup({ accept: rejected(new CorvaneApiError("Unauthorized", 401, null)) });
    await arrival.arrive("t1", "ada@demo.test");
    expect(ops.onSessionInvalid).toHaveBeenCalledTimes(1);
    expect(shown()).toBeNull();
    expect(state().promptError).toBeNull();
  });

  it("shows a failure of the Invitations view's accept on that view only", async () => {
    const { arrival, state } = setup({ accept: rejected(new TypeError("offline")) });
    expect(await arrival.accept("t1", "screen")).toBe(false);
    expect(state()).toMatchObject({ screenError: "Failed to accept invitation", promptError: null, acceptingToken: null });
  });

  it("keeps the prompt open while an acceptance runs", async () => {
    let finish: (session: { token: string; orgId: string }) => void = () => {};
    const { ops, arrival, shown, state } = setup({ accept: vi.fn<ArrivalOperations["accept"]>(() => new Promise((resolve) => (finish = resolve))) });
    ops.setPrompt({ token: "t1", title: "Join", description: "", confirmLabel: "Join Workspace", cancelLabel: "Cancel", actionable: true, action: "accept", targetOrgId: null, replacementToken: null });
    const confirming = arrival.confirm();
    expect(state().acceptingToken).toBe("t1");
    arrival.dismiss();
    await arrival.confirm();
    expect(shown()).not.toBeNull();
    expect(ops.accept).toHaveBeenCalledTimes(1);
    finish({ token: "joined", orgId: "orbit" });
    await confirming;
    arrival.dismiss();
    expect(shown()).toBeNull();
  });
});

describe("prompt actions", () => {
  const base: InvitationPrompt = { token: "t1", title: "", description: "", confirmLabel: "", cancelLabel: "Dismiss", actionable: true, action: null, targetOrgId: null, replacementToken: null };

  it.each([
    ["switch without a target", { action: "switch_org" }, true, "This workspace could not be switched right now."],
    ["a switch that fails", { action: "switch_org", targetOrgId: "orbit" }, false, "Failed to switch workspace"],
    ["a replacement without a token", { action: "use_replacement" }, true, "The newer invite could not be loaded right now."],
  ] as const)("%s keeps the prompt with its error", async (_name, change, switched, error) => {
    const { ops, arrival, shown, state } = setup({ switchOrg: vi.fn(async () => switched) });
    ops.setPrompt({ ...base, ...change });
    await arrival.confirm();
    expect(shown()).not.toBeNull();
    expect(state().promptError).toBe(error);
    expect(ops.openReplacement).not.toHaveBeenCalled();
  });

  it("opens the newer invite and switches to a known workspace", async () => {
    const { ops, arrival, shown } = setup();
    ops.setPrompt({ ...base, action: "use_replacement", replacementToken: "newer" });
    await arrival.confirm();
    expect(shown()).toBeNull();
    expect(ops.openReplacement).toHaveBeenCalledWith("newer");

    ops.setPrompt({ ...base, action: "switch_org", targetOrgId: "orbit" });
    await arrival.confirm();
    expect(ops.switchOrg).toHaveBeenCalledWith("orbit");
  });

  it("closes a prompt that offers nothing to do", async () => {
    const { ops, arrival, shown } = setup();
    ops.setPrompt({ ...base, actionable: false, cancelLabel: null });
    await arrival.confirm();
    expect(shown()).toBeNull();
    expect(ops.accept).not.toHaveBeenCalled();
  });
});

describe("addressWithoutInvitation", () => {
  it.each([
    ["/?inviteToken=t&flow=acceptInvite", "/"],
    ["/?channelId=c1&inviteToken=t&view=tasks&boardId=b", "/?channelId=c1&view=tasks&boardId=b"],
  ])("%s -> %s", (address, expected) => {
    const url = new URL(address, "http://corvane.test");
    expect(addressWithoutInvitation(url.pathname, url.search)).toBe(expected);
  });
});
