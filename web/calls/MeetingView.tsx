import { lazy, Suspense } from "react";
import { PhoneOff } from "lucide-react";
import { Button } from "../app/ui/Button";
import { Spinner } from "../app/ui/Spinner";
import { callStatusText } from "./callFlow";
import { activeCallOf } from "./callController";
import { useCallController, useCallState } from "./CallContext";

// The meeting body and the kit behind it load when a call first opens.
const MeetingSessionView = lazy(() => import("./MeetingSessionView"));

/** Lies over the workspace's main content while a call is open; the user can move on beneath it. */
export function MeetingView() {
  const controller = useCallController();
  const open = useCallState((state) => state.open);
  const call = useCallState(activeCallOf);
  const authToken = useCallState((state) => state.authToken);
  const flow = useCallState((state) => state.flow);
  const userId = useCallState((state) => state.userId);
  if (!open || !call) return null;
  const ending = flow.phase === "leaving" || flow.phase === "ending";
  const canEnd = call.createdBy === userId;
  const status = callStatusText(flow.phase, call);
  const cancelling = !authToken || flow.phase === "starting" || flow.phase === "joining";
  return (
    <section aria-label="Meeting" className="absolute inset-0 z-30 flex flex-col bg-black text-white">
      <header className="flex shrink-0 items-center gap-3 border-b border-white/10 px-4 py-3">
        <div className="flex min-w-0 flex-1 flex-col">
          <h2 className="text-base font-semibold">{call.kind === "video" ? "Video call" : "Audio call"}</h2>
          <p className="truncate text-xs text-white/70" data-call-status>
            {status}
          </p>
        </div>
        {canEnd && authToken && (
          <Button variant="danger" className="h-8" disabled={ending} onClick={() => void controller.endCall()}>
            <PhoneOff aria-hidden="true" className="size-4" strokeWidth={1.75} />
            End
          </Button>
        )}
        <Button variant="secondary" className="h-8" disabled={ending} onClick={() => void controller.leaveCall()}>
          {cancelling ? "Cancel" : "Leave"}
        </Button>
      </header>
      <div className="relative min-h-0 flex-1">
        {authToken ? (
          <Suspense fallback={<BodySpinner text="Connecting..." />}>
            <MeetingSessionView authToken={authToken} kind={call.kind} />
          </Suspense>
        ) : (
          <BodySpinner text={status} />
        )}
      </div>
    </section>
  );
}

export function BodySpinner({ text }: { text: string }) {
  return (
    <div className="flex h-full items-center justify-center gap-2 text-sm text-white/80">
      <Spinner />
      <span>{text}</span>
    </div>
  );
}
