import { createStore, type StoreApi } from "zustand/vanilla";
import type { CallEndpoints } from "../api/chat/calls";
import type { RealtimeClient, Unsubscribe } from "../api/realtime";
import { failureMessage } from "../api/request";
import {
  applyChannelState,
  callStatusText,
  derivePhase,
  IDLE_FLOW,
  isActiveCall,
  isBusyPhase,
  isJoinedParticipant,
  isOptimisticId,
  putCall,
  reduceFlow,
  removeCall,
  type CallMap,
  type FlowEvent,
} from "./callFlow";
import { beginTrace, browserTimingClock, elapsedSince, logTimingPhase, randomBase36, type CallTimingTrace, type TimingClock } from "./callTiming";
import { parseCall, type CallFlow, type CallKind, type CallRecord, type RoomLeftState } from "./callTypes";

export interface CallControllerState {
  calls: CallMap;
  currentCallId: string | null;
  authToken: string | null;
  timing: CallTimingTrace | null;
  open: boolean;
  flow: CallFlow;
  userId: string | null;
}

export interface CallSession {
  token: string | null;
  userId: string | null;
  orgId: string | null;
}

export type CallRealtime = Pick<
  RealtimeClient,
  | "onCallStarted"
  | "onCallUpdated"
  | "onCallJoined"
  | "onCallLeft"
  | "onCallDeclined"
  | "onCallMissed"
  | "onCallEnded"
  | "onCallRingingStopped"
  | "onReconnect"
>;

export interface CallControllerDeps {
  api: CallEndpoints;
  realtime: CallRealtime;
  clock?: TimingClock;
}

const REFRESH_BATCH = 6;

function sessionKey(session: CallSession): string {
  return [session.token ? "authenticated" : "anonymous", session.userId ?? "", session.orgId ?? ""].join(":");
}

/**
 * The client side of calls for one open workspace. The latest map, current call and flow
 * live in plain fields that every change writes at once (a handler running right after a
 * change sees it); the store is the copy React draws from.
 */
export class CallController {
  readonly store: StoreApi<CallControllerState>;
  private readonly api: CallEndpoints;
  private readonly clock: TimingClock;
  private calls: CallMap = new Map();
  private currentCallId: string | null = null;
  private authToken: string | null = null;
  private timing: CallTimingTrace | null = null;
  private open = false;
  private flow: CallFlow = IDLE_FLOW;
  private generation = 0;
  private readonly rereadNumbers = new Map<string, number>();
  private cancelled = new Set<string>();
  private refreshPending = false;
  private refreshQueued = false;
  private session: CallSession = { token: null, userId: null, orgId: null };
  private key = sessionKey(this.session);
  private channelIds: readonly string[] = [];
  private selectedChannelId: string | null = null;
  private lastSynced: { call: CallRecord | null; userId: string | null } = { call: null, userId: null };
  private readonly offs: Unsubscribe[] = [];

  constructor(deps: CallControllerDeps) {
    this.api = deps.api;
    this.clock = deps.clock ?? browserTimingClock;
    this.store = createStore<CallControllerState>(() => this.snapshot());
    const realtime = deps.realtime;
    const onCall = (channelId: string, wire: unknown) => this.handleCallEvent(channelId, wire);
    this.offs.push(
      realtime.onCallStarted(onCall),
      realtime.onCallUpdated(onCall),
      realtime.onCallJoined(onCall),
      realtime.onCallLeft(onCall),
      realtime.onCallDeclined(onCall),
      realtime.onCallMissed(onCall),
      realtime.onCallEnded(onCall),
      realtime.onCallRingingStopped((channelId, callId, reason) => this.handleRingingStopped(channelId, callId, reason)),
      realtime.onReconnect(() => this.refreshAll()),
    );
  }

  /** The frame closed: listeners go; nothing is sent. */
  dispose(): void {
    for (const off of this.offs.splice(0)) off();
  }

  // ---- inputs from the frame ----

  setSession(next: CallSession): void {
    const nextKey = sessionKey(next);
    if (nextKey === this.key) {
      // A new token under the same key only replaces the token used.
      this.session = next;
      return;
    }
    const previous = this.session;
    this.session = next;
    this.key = nextKey;
    this.resetForSession(previous.token);
  }

  setChannels(channelIds: readonly string[]): void {
    this.channelIds = channelIds;
  }

  setSelectedChannel(channelId: string | null): void {
    this.selectedChannelId = channelId;
  }

  /** The session-transition hook: leave with the token still held, then start empty. */
  resetCallState(): void {
    this.resetForSession(this.session.token);
  }

  // ---- reads ----

  activeCall(): CallRecord | null {
    return activeOf(this.calls, this.currentCallId);
  }
  activeCallForChannel(channelId: string): CallRecord | null {
    return this.calls.get(channelId) ?? null;
  }
  callAuthToken(): string | null {
    return this.authToken;
  }
  callFlow(): CallFlow {
    return this.flow;
  }
  callBusy(): boolean {
    return isBusyPhase(this.flow.phase);
  }
  isCallOpen(): boolean {
    return this.open;
  }
  callTiming(): CallTimingTrace | null {
    return this.timing;
  }
  canEndForEveryone(): boolean {
    const call = this.activeCall();
    return !!call && call.createdBy === this.session.userId;
  }
  callFlowForChannel(channelId: string): CallFlow {
    return flowForChannel(this.snapshot(), channelId);
  }
  callBusyForChannel(channelId: string): boolean {
    return isBusyPhase(this.callFlowForChannel(channelId).phase);
  }

  // ---- operations ----

  async startCall(channelId: string, kind: CallKind): Promise<void> {
    const { token, userId } = this.session;
    if (!token || !userId || this.callBusy()) return;
    const existing = this.calls.get(channelId);
    if (existing && !isOptimisticId(existing.id)) {
      await this.joinCall(existing);
      return;
    }
    const active = this.activeCall();
    if (isActiveCall(active) && (active.createdBy === userId || isJoinedParticipant(active, userId))) {
      this.open = true;
      this.commit();
      return;
    }
    const operationId = this.operationId("start");
    const now = this.clock.wallNow();
    const optimistic: CallRecord = {
      id: `temp:${operationId}`,
      channelId,
      createdBy: userId,
      kind,
      status: "ringing",
      startedAt: now,
      ringExpiresAt: now + 45000,
      endedAt: null,
      participants: [{ userId, status: "joined", joinedAt: now, leftAt: null, declinedAt: null }],
    };
    const trace = beginTrace("start", optimistic.id, this.clock);
    this.generation += 1;
    this.dispatch({ type: "startRequested", operationId, callId: optimistic.id, kind });
    this.calls = putCall(this.calls, optimistic);
    this.currentCallId = optimistic.id;
    this.authToken = null;
    this.timing = trace;
    this.open = true;
    this.commit();
    logTimingPhase(trace, "client_click", this.clock);
    logTimingPhase(trace, "backend_request_start", this.clock);
    try {
      const answer = await this.api.createCall({ token, channelId, kind });
      logTimingPhase(trace, "backend_response", this.clock, { backendRoundTripMs: elapsedSince(trace, this.clock) });
      if (this.cancelled.delete(operationId)) {
        this.api.endCall({ token, callId: answer.call.id }).catch((error: unknown) => console.error("Failed to end cancelled optimistic call:", error));
        return;
      }
      if (this.flow.operationId !== operationId) return;
      this.calls = putCall(removeCall(this.calls, channelId, optimistic.id), answer.call);
      this.currentCallId = answer.call.id;
      this.authToken = answer.authToken;
      this.timing = trace;
      this.open = true;
      this.dispatch({ type: "backendSucceeded", operationId, callId: answer.call.id, kind: answer.call.kind });
      this.commit();
    } catch (error) {
      logTimingPhase(trace, "backend_response_error", this.clock, {
        backendRoundTripMs: elapsedSince(trace, this.clock),
        message: failureMessage(error, "Unknown start error"),
      });
      if (this.cancelled.delete(operationId)) return;
      if (this.flow.operationId !== operationId) return;
      const now = this.activeCall();
      if (isActiveCall(now) && !isOptimisticId(now.id) && now.channelId === channelId && now.id !== optimistic.id) {
        this.dispatch({ type: "dismiss" });
        this.commit();
        await this.joinCall(now);
        return;
      }
      this.calls = removeCall(this.calls, channelId, optimistic.id);
      this.closeView();
      // The sync for the dropped call comes first, so the failure stays shown.
      this.commit();
      this.dispatch({ type: "operationFailed", operationId, message: failureMessage(error, "Failed to start call") });
      this.commit();
      console.error("Failed to start call:", error);
    }
  }

  async joinCall(target: CallRecord | null = this.activeCall()): Promise<void> {
    const { token } = this.session;
    if (!token || !target || this.callBusy() || isOptimisticId(target.id)) return;
    const operationId = this.operationId("join");
    const trace = beginTrace("join", target.id, this.clock);
    this.generation += 1;
    this.dispatch({ type: "joinRequested", operationId, callId: target.id, kind: target.kind });
    this.calls = putCall(this.calls, target);
    this.currentCallId = target.id;
    this.timing = trace;
    this.authToken = null;
    this.open = true;
    this.commit();
    logTimingPhase(trace, "client_click", this.clock);
    logTimingPhase(trace, "backend_request_start", this.clock);
    try {
      const answer = await this.api.joinCall({ token, callId: target.id });
      logTimingPhase(trace, "backend_response", this.clock, { backendRoundTripMs: elapsedSince(trace, this.clock) });
      if (this.cancelled.delete(operationId)) {
        this.api.leaveCall({ token, callId: answer.call.id }).catch((error: unknown) => console.error("Failed to leave cancelled optimistic join:", error));
        return;
      }
      if (this.flow.operationId !== operationId) return;
      this.calls = putCall(this.calls, answer.call);
      this.currentCallId = answer.call.id;
      this.authToken = answer.authToken;
      this.open = true;
      this.dispatch({ type: "backendSucceeded", operationId, callId: answer.call.id, kind: answer.call.kind });
      this.commit();
    } catch (error) {
      logTimingPhase(trace, "backend_response_error", this.clock, {
        backendRoundTripMs: elapsedSince(trace, this.clock),
        message: failureMessage(error, "Unknown join error"),
      });
      if (this.cancelled.delete(operationId)) return;
      if (this.flow.operationId !== operationId) return;
      this.closeView();
      this.commit();
      this.dispatch({ type: "operationFailed", operationId, message: failureMessage(error, "Failed to join call") });
      this.commit();
      console.error("Failed to join call:", error);
    }
  }

  async declineCall(target: CallRecord | null = this.activeCall()): Promise<void> {
    const { token } = this.session;
    if (!token || !target || this.callBusy() || isOptimisticId(target.id)) return;
    this.dispatch({ type: "leaveRequested", callId: target.id, kind: target.kind });
    this.generation += 1;
    this.calls = removeCall(this.calls, target.channelId, target.id);
    if (this.currentCallId === target.id) this.closeView();
    this.commit();
    try {
      await this.api.declineCall({ token, callId: target.id });
    } catch (error) {
      void this.restore(target.channelId);
      console.error("Failed to decline call:", error);
    }
    this.dispatch({ type: "dismiss" });
    this.commit();
  }

  leaveCall(): Promise<void> {
    return this.leaveOrEnd("leave");
  }

  endCall(): Promise<void> {
    return this.leaveOrEnd("end");
  }

  async handleRoomLeft(state: RoomLeftState): Promise<void> {
    if (state === "ended" && this.canEndForEveryone()) await this.endCall();
    else await this.leaveCall();
  }

  markSdkJoined(): void {
    this.dispatch({ type: "sdkJoined" });
    this.commit();
  }

  async refreshActiveCall(channelId: string): Promise<void> {
    const { token } = this.session;
    if (!token) return;
    const key = this.key;
    const generation = this.generation;
    const busyAtSend = this.callBusy();
    const number = (this.rereadNumbers.get(channelId) ?? 0) + 1;
    this.rereadNumbers.set(channelId, number);
    let call: CallRecord | null;
    try {
      call = await this.api.getActiveChannelCall({ token, channelId });
    } catch (error) {
      console.error("Failed to load active call:", error);
      return;
    }
    if (this.key !== key || this.session.token !== token || this.rereadNumbers.get(channelId) !== number) return;
    if (this.generation !== generation || busyAtSend || this.callBusy()) {
      this.refreshPending = true;
      this.commit();
      return;
    }
    const active = this.activeCall();
    const wasActiveHere = !!active && active.channelId === channelId;
    this.calls = applyChannelState(this.calls, channelId, isActiveCall(call) ? call : null);
    if (!isActiveCall(call) && wasActiveHere) {
      this.closeView();
      this.dispatch({ type: "dismiss" });
    }
    this.commit();
  }

  /** Every channel of the workspace, six re-reads at a time. */
  async refreshAll(): Promise<void> {
    if (this.callBusy()) {
      this.refreshPending = true;
      return;
    }
    this.refreshPending = false;
    const ids = new Set<string>(this.channelIds);
    for (const channelId of this.calls.keys()) ids.add(channelId);
    const active = this.activeCall();
    if (active) ids.add(active.channelId);
    if (this.selectedChannelId) ids.add(this.selectedChannelId);
    const all = [...ids];
    for (let i = 0; i < all.length; i += REFRESH_BATCH) {
      await Promise.all(all.slice(i, i + REFRESH_BATCH).map((channelId) => this.refreshActiveCall(channelId)));
    }
  }

  // ---- internals ----

  private async leaveOrEnd(kind: "leave" | "end"): Promise<void> {
    if (this.flow.operationId) this.cancelled.add(this.flow.operationId);
    this.generation += 1;
    const { token } = this.session;
    const call = this.activeCall();
    if (!token || !call || isOptimisticId(call.id)) {
      if (call) this.calls = removeCall(this.calls, call.channelId, call.id);
      this.closeView();
      this.dispatch({ type: "dismiss" });
      this.commit();
      return;
    }
    const key = this.key;
    this.dispatch({ type: kind === "leave" ? "leaveRequested" : "endRequested", callId: call.id, kind: call.kind });
    this.closeView();
    this.calls = removeCall(this.calls, call.channelId, call.id);
    this.commit();
    try {
      const answer = kind === "leave" ? await this.api.leaveCall({ token, callId: call.id }) : await this.api.endCall({ token, callId: call.id });
      if (this.key === key) {
        this.calls = applyChannelState(this.calls, call.channelId, isActiveCall(answer) ? answer : null);
      }
    } catch (error) {
      void this.restore(call.channelId);
      console.error(kind === "leave" ? "Failed to leave call:" : "Failed to end call:", error);
    }
    this.dispatch({ type: "dismiss" });
    this.commit();
  }

  private async restore(channelId: string): Promise<void> {
    const { token } = this.session;
    if (!token) return;
    const key = this.key;
    try {
      const call = await this.api.getActiveChannelCall({ token, channelId });
      if (this.key !== key || this.session.token !== token) return;
      this.generation += 1;
      this.calls = applyChannelState(this.calls, channelId, isActiveCall(call) ? call : null);
      this.commit();
    } catch (error) {
      console.error("Failed to restore active call state:", error);
    }
  }

  private handleCallEvent(channelId: string, wire: unknown): void {
    const call = parseCall(wire);
    if (!call) return;
    const counts = isActiveCall(call);
    if (counts && this.flow.action === "start" && this.flow.phase === "starting" && this.currentCallId && isOptimisticId(this.currentCallId)) {
      const entry = this.calls.get(channelId);
      if (entry?.id === this.currentCallId && call.channelId === channelId) this.currentCallId = call.id;
    }
    this.generation += 1;
    this.calls = applyChannelState(this.calls, channelId, counts ? call : null);
    if (call.id === this.currentCallId && !counts) {
      this.closeView();
      this.dispatch({ type: "dismiss" });
    }
    this.commit();
  }

  private handleRingingStopped(channelId: string, callId: string, reason: string | null): void {
    if (reason === "answered") return;
    this.calls = removeCall(this.calls, channelId, callId);
    this.generation += 1;
    if (this.currentCallId === callId) {
      this.closeView();
      this.dispatch({ type: "dismiss" });
    }
    this.commit();
  }

  private resetForSession(previousToken: string | null): void {
    const active = this.activeCall();
    if (previousToken && active && !isOptimisticId(active.id)) {
      this.api.leaveCall({ token: previousToken, callId: active.id }).catch((error: unknown) => console.error("Failed to leave previous-session call:", error));
    }
    this.cancelled = new Set(this.flow.operationId ? [this.flow.operationId] : []);
    this.generation += 1;
    this.calls = new Map();
    this.currentCallId = null;
    this.authToken = null;
    this.timing = null;
    this.open = false;
    this.rereadNumbers.clear();
    this.dispatch({ type: "reset" });
    this.commit();
  }

  private closeView(): void {
    this.currentCallId = null;
    this.authToken = null;
    this.timing = null;
    this.open = false;
  }

  private dispatch(event: FlowEvent): void {
    this.flow = reduceFlow(this.flow, event);
  }

  private operationId(action: "start" | "join"): string {
    return [action, String(this.clock.wallNow()), randomBase36(8, this.clock.random)].join(":");
  }

  /** Publishes the fields to the store, syncing the flow with the active call first. */
  private commit(): void {
    const active = this.activeCall();
    const userId = this.session.userId;
    const call = isActiveCall(active) ? active : null;
    if (call !== this.lastSynced.call || userId !== this.lastSynced.userId) {
      this.lastSynced = { call, userId };
      this.dispatch({ type: "sync", call, userId });
    }
    this.store.setState(this.snapshot(), true);
    if (this.refreshPending && !this.callBusy() && !this.refreshQueued) {
      this.refreshQueued = true;
      queueMicrotask(() => {
        this.refreshQueued = false;
        if (this.refreshPending && !this.callBusy()) void this.refreshAll();
      });
    }
  }

  private snapshot(): CallControllerState {
    return {
      calls: this.calls,
      currentCallId: this.currentCallId,
      authToken: this.authToken,
      timing: this.timing,
      open: this.open,
      flow: this.flow,
      userId: this.session.userId,
    };
  }
}

function activeOf(calls: CallMap, currentCallId: string | null): CallRecord | null {
  if (!currentCallId) return null;
  for (const call of calls.values()) if (call.id === currentCallId) return call;
  return null;
}

/** The active call of a state snapshot (for components). */
export function activeCallOf(state: CallControllerState): CallRecord | null {
  return activeOf(state.calls, state.currentCallId);
}

/** The flow shown for one channel: the real flow for the current call, else one derived from the channel's call. */
export function flowForChannel(state: CallControllerState, channelId: string): CallFlow {
  const call = state.calls.get(channelId) ?? null;
  if (call && call.id === state.currentCallId) return state.flow;
  if (!isActiveCall(call)) return IDLE_FLOW;
  return { phase: derivePhase(call, state.userId), action: null, operationId: null, callId: call.id, kind: call.kind, error: null };
}

export { callStatusText };
