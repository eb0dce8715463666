import { describe, expect, it } from "vitest";
import { applyChannelState, callStatusText, derivePhase, IDLE_FLOW, isBusyPhase, putCall, reduceFlow, removeCall, type FlowEvent } from "./callFlow";
import type { CallFlow, CallPhase } from "./callTypes";
import { joined, makeCall } from "./testCalls";

const starting: CallFlow = { phase: "starting", action: "start", operationId: "op1", callId: "temp:op1", kind: "audio", error: null };
const failed: CallFlow = { ...IDLE_FLOW, phase: "failed", callId: "c", kind: "audio", error: "Nope" };

describe("reduceFlow", () => {
  const live = makeCall({ status: "live", participants: [joined("ada"), joined("grace")] });
  const cases: Array<[string, CallFlow, FlowEvent, Partial<CallFlow>]> = [
    ["reset", starting, { type: "reset" }, IDLE_FLOW],
    ["dismiss", starting, { type: "dismiss" }, IDLE_FLOW],
    ["sync while busy keeps the flow", starting, { type: "sync", call: live, userId: "grace" }, starting],
    ["sync derives the phase", IDLE_FLOW, { type: "sync", call: live, userId: "grace" }, { phase: "live", callId: "call-1", kind: "audio", action: null }],
    ["sync to idle keeps a failure's text", failed, { type: "sync", call: null, userId: "grace" }, { phase: "idle", error: "Nope", callId: null }],
    ["sync to a call drops a failure's text", failed, { type: "sync", call: live, userId: "linus" }, { phase: "incoming", error: null }],
    ["start", IDLE_FLOW, { type: "startRequested", operationId: "op", callId: "temp:op", kind: "video" }, { phase: "starting", action: "start", operationId: "op", kind: "video" }],
    ["join", failed, { type: "joinRequested", operationId: "op", callId: "x", kind: "audio" }, { phase: "joining", action: "join", error: null }],
    ["answer of the flow's operation", starting, { type: "backendSucceeded", operationId: "op1", callId: "real", kind: "audio" }, { phase: "connecting", action: "start", callId: "real" }],
    ["answer of another operation", starting, { type: "backendSucceeded", operationId: "op2", callId: "real", kind: "audio" }, starting],
    ["room joined", { ...starting, phase: "connecting" }, { type: "sdkJoined" }, { phase: "live", action: null, operationId: null, callId: "temp:op1" }],
    ["leave", starting, { type: "leaveRequested", callId: "x", kind: "video" }, { phase: "leaving", action: "leave", operationId: null, callId: "x" }],
    ["end", IDLE_FLOW, { type: "endRequested", callId: "x", kind: "audio" }, { phase: "ending", action: "end" }],
    ["failure of the flow's operation", starting, { type: "operationFailed", operationId: "op1", message: "Busy" }, { phase: "failed", error: "Busy", operationId: null, callId: "temp:op1" }],
    ["failure of another operation", starting, { type: "operationFailed", operationId: "op9", message: "Busy" }, starting],
  ];
  it.each(cases)("%s", (_name, flow, event, expected) => {
    expect(reduceFlow(flow, event)).toMatchObject(expected);
  });
});

describe("derivePhase and status texts", () => {
  const ringing = makeCall();
  const live = makeCall({ status: "live", participants: [joined("grace")] });
  it.each([
    ["no call", null, "ada", "idle"],
    ["an ended call", makeCall({ status: "ended" }), "ada", "idle"],
    ["joined participant", live, "grace", "live"],
    ["creator while ringing", makeCall({ participants: [] }), "ada", "ringing"],
    ["creator once live", makeCall({ status: "live", participants: [] }), "ada", "live"],
    ["anyone else", ringing, "grace", "incoming"],
  ] as const)("%s", (_name, call, userId, phase) => {
    expect(derivePhase(call, userId)).toBe(phase);
  });

  it.each([
    ["starting", ringing, "Starting call..."],
    ["joining", ringing, "Joining call..."],
    ["connecting", ringing, "Connecting..."],
    ["leaving", ringing, "Leaving..."],
    ["ending", ringing, "Ending..."],
    ["failed", ringing, "Call failed"],
    ["incoming", ringing, "Ringing. Join when ready."],
    ["incoming", live, "Live. Join when ready."],
    ["ringing", ringing, "Ringing in this conversation"],
    ["live", live, "Live in this conversation"],
    ["idle", ringing, "Ringing"],
    ["idle", live, "Live"],
    ["idle", null, "Connecting..."],
  ] as const)("%s", (phase, call, text) => {
    expect(callStatusText(phase as CallPhase, call)).toBe(text);
  });

  it("counts the five operation phases as busy", () => {
    const phases: CallPhase[] = ["idle", "starting", "joining", "connecting", "live", "ringing", "incoming", "leaving", "ending", "failed"];
    expect(phases.filter(isBusyPhase)).toEqual(["starting", "joining", "connecting", "leaving", "ending"]);
  });
});

describe("call map", () => {
  const a = makeCall({ id: "a" });
  it("removes a channel's call only by its own id", () => {
    const map = putCall(new Map(), a);
    expect(removeCall(map, "c1", "other").get("c1")).toBe(a);
    expect(removeCall(map, "c1", "a").has("c1")).toBe(false);
  });
  it("drops whatever the channel holds when its state is not active", () => {
    const map = putCall(new Map(), a);
    expect(applyChannelState(map, "c1", makeCall({ id: "b", status: "ended" })).has("c1")).toBe(false);
    expect(applyChannelState(map, "c1", makeCall({ id: "b", status: "live" })).get("c1")?.id).toBe("b");
  });
});
