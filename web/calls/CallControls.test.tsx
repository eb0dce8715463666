// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { CallEndpoints } from "../api/chat/calls";
import { CallControllerContext } from "./CallContext";
import { CallBanner } from "./CallControls";
import { CallController } from "./callController";
import type { CallRecord } from "./callTypes";
import { fakeRealtime, joined, makeCall } from "./testCalls";

const never = () => new Promise<never>(() => {});

function renderBanner(userId: string) {
  const rt = fakeRealtime();
  const api: CallEndpoints = {
    createCall: vi.fn(never),
    getActiveChannelCall: vi.fn(never),
    getCall: vi.fn(never),
    joinCall: vi.fn(never),
    declineCall: vi.fn(async () => {}),
    leaveCall: vi.fn(never),
    endCall: vi.fn(never),
  };
  const controller = new CallController({ api, realtime: rt.realtime });
  controller.setSession({ token: `t-${userId}`, userId, orgId: "org" });
  render(
    <CallControllerContext.Provider value={controller}>
      <CallBanner channelId="c1" />
    </CallControllerContext.Provider>,
  );
  const arrive = (event: "callStarted" | "callJoined" | "callEnded", call: CallRecord) => act(() => rt.listeners.emit(event, "c1", call));
  return { api, controller, arrive };
}

const banner = () => screen.queryByRole("region", { name: "Call" });

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

describe("call banner", () => {
  const live = makeCall({ status: "live", participants: [joined("ada"), joined("linus")] });
  it.each([
    { who: "grace", call: makeCall(), status: "Ringing. Join when ready.", buttons: ["Decline", "Join"] },
    { who: "grace", call: live, status: "Live. Join when ready.", buttons: ["Decline", "Join"] },
    // The creator starts joined, so her own ringing call already reads as live for her.
    { who: "ada", call: makeCall(), status: "Live in this conversation", buttons: ["Return"] },
    { who: "ada", call: makeCall({ participants: [] }), status: "Ringing in this conversation", buttons: ["Return"] },
  ])("shows $who the call arriving as an event: $status", ({ who, call, status, buttons }) => {
    const { arrive } = renderBanner(who);
    expect(banner()).toBeNull();
    arrive("callStarted", call);
    const region = banner();
    expect(region).not.toBeNull();
    expect(within(region as HTMLElement).getByText("Audio call")).toBeTruthy();
    expect(region?.querySelector("[data-call-status]")?.textContent).toBe(status);
    expect(within(region as HTMLElement).getAllByRole("button").map((button) => button.textContent)).toEqual(buttons);
  });

  it("lets a callee join, disabling Join meanwhile, and goes away when the call ends", () => {
    const { api, arrive } = renderBanner("grace");
    arrive("callStarted", makeCall());
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    expect(api.joinCall).toHaveBeenCalledWith({ token: "t-grace", callId: "call-1" });
    expect(screen.getByRole("button", { name: "Join" }).hasAttribute("disabled")).toBe(true);
    expect(banner()?.querySelector("[data-call-status]")?.textContent).toBe("Joining call...");
    arrive("callEnded", makeCall({ status: "ended", endedAt: 9000 }));
    expect(banner()).toBeNull();
  });

  it("Decline sends the decline and hides the banner at once", async () => {
    const { api, arrive } = renderBanner("grace");
    arrive("callStarted", makeCall());
    await act(async () => {
      fireEvent.click(screen.getByRole("button", { name: "Decline" }));
    });
    expect(api.declineCall).toHaveBeenCalledWith({ token: "t-grace", callId: "call-1" });
    expect(banner()).toBeNull();
  });
});
