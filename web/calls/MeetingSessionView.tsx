import { Suspense, useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { CallKind } from "./callTypes";
import { useCallController } from "./CallContext";
import { initMeeting, MeetingElement, meetingDefaults } from "./meetingKit";
import { MeetingSession } from "./meetingSession";
import { BodySpinner } from "./MeetingView";

/** The kit's meeting for the call's token: "Connecting..." until it exists, its error in red if it fails. */
export default function MeetingSessionView({ authToken, kind }: { authToken: string; kind: CallKind }) {
  const controller = useCallController();
  const controllerRef = useRef(controller);
  controllerRef.current = controller;
  const [session] = useState(
    () =>
      new MeetingSession({
        initMeeting,
        defaults: meetingDefaults,
        trace: () => controllerRef.current.callTiming(),
        onRoomJoined: () => controllerRef.current.markSdkJoined(),
        onRoomLeft: (state) => void controllerRef.current.handleRoomLeft(state),
      }),
  );
  const { meeting, error } = useStore(session.view);

  useEffect(() => {
    session.initialise(authToken, kind);
  }, [session, authToken, kind]);

  // A remount (StrictMode's included) re-attaches the same meeting and keeps the room;
  // going away leaves it 500 ms later.
  useEffect(() => {
    if (!meeting) return;
    session.attach(meeting);
    return () => session.detach();
  }, [session, meeting]);

  if (error) {
    return (
      <div className="flex h-full items-center justify-center p-6 text-center text-sm text-red-500" role="alert">
        {error}
      </div>
    );
  }
  if (!meeting) return <BodySpinner text="Connecting..." />;
  return (
    <Suspense fallback={<BodySpinner text="Connecting..." />}>
      <MeetingElement meeting={meeting} kind={kind} />
    </Suspense>
  );
}
