import { Phone, Video } from "lucide-react";
import { useShallow } from "zustand/react/shallow";
import { Spinner } from "../app/ui/Spinner";
import { Button } from "../app/ui/Button";
import { callStatusText, isBusyPhase, isJoinedParticipant } from "./callFlow";
import { flowForChannel } from "./callController";
import { useCallController, useCallState } from "./CallContext";
import type { CallKind } from "./callTypes";

const KINDS: ReadonlyArray<{ kind: CallKind; title: string; Icon: typeof Phone }> = [
  { kind: "audio", title: "Start audio call", Icon: Phone },
  { kind: "video", title: "Start video call", Icon: Video },
];

/** The channel header's two call buttons. */
export function StartCallButtons({ channelId }: { channelId: string }) {
  const controller = useCallController();
  const flow = useCallState((state) => state.flow);
  const busy = isBusyPhase(flow.phase);
  return (
    <>
      {KINDS.map(({ kind, title, Icon }) => (
        <button
          key={kind}
          type="button"
          title={title}
          aria-label={title}
          disabled={busy}
          onClick={() => void controller.startCall(channelId, kind)}
          className="flex size-8 items-center justify-center rounded-md text-ink-muted hover:bg-surface-sunken hover:text-ink disabled:pointer-events-none disabled:opacity-50"
        >
          {flow.phase === "starting" && flow.kind === kind ? <Spinner /> : <Icon className="size-4" strokeWidth={1.75} />}
        </button>
      ))}
    </>
  );
}

/** Under the header while the channel has an active call. */
export function CallBanner({ channelId }: { channelId: string }) {
  const controller = useCallController();
  const call = useCallState((state) => state.calls.get(channelId) ?? null);
  // A flow derived for someone else's call is a new object on every read: compared by
  // its fields, or the store would report a change on every render and never settle.
  const flow = useCallState(useShallow((state) => flowForChannel(state, channelId)));
  const userId = useCallState((state) => state.userId);
  if (!call) return null;
  const inCall = isJoinedParticipant(call, userId) || call.createdBy === userId;
  const Icon = call.kind === "video" ? Video : Phone;
  const joinDisabled = isBusyPhase(flow.phase) && (flow.phase === "joining" || flow.phase === "connecting");
  return (
    <div role="region" aria-label="Call" className="flex shrink-0 items-center gap-3 border-b border-hair bg-accent-soft px-3 py-2 md:px-5">
      <Icon aria-hidden="true" className="size-4 text-ink-muted" strokeWidth={1.75} />
      <div className="flex min-w-0 flex-1 flex-col">
        <span className="text-sm font-medium text-ink">{call.kind === "video" ? "Video call" : "Audio call"}</span>
        <span className="truncate text-xs text-ink-muted" data-call-status>
          {callStatusText(flow.phase, call)}
        </span>
      </div>
      {!inCall && (
        <Button variant="secondary" className="h-8" onClick={() => void controller.declineCall(call)}>
          Decline
        </Button>
      )}
      <Button className="h-8" disabled={joinDisabled} onClick={() => void controller.joinCall(call)}>
        {inCall ? "Return" : "Join"}
      </Button>
    </div>
  );
}
