import { createContext, useContext, useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import { useStore } from "zustand";
import { buildUrl, type UrlPart } from "../api/buildUrl";
import { createCallEndpoints } from "../api/chat/calls";
import { chatApiUrl } from "../api/config";
import { getRealtimeClient } from "../api/realtime";
import { registerSessionHook } from "../api/session/sessionHooks";
import { CallController, type CallControllerState } from "./callController";

/** Exported for component tests, which provide a controller with fake endpoints. */
export const CallControllerContext = createContext<CallController | null>(null);

function createController(): CallController {
  return new CallController({
    api: createCallEndpoints((...parts: UrlPart[]) => buildUrl(chatApiUrl, ...parts)),
    realtime: getRealtimeClient(),
  });
}

export interface CallProviderProps {
  token: string | null;
  userId: string | null;
  orgId: string | null;
  selectedChannelId: string | null;
  channelIds: readonly string[];
  children: ReactNode;
}

/** Makes the workspace's one call controller and keeps its inputs current. */
export function CallProvider({ token, userId, orgId, selectedChannelId, channelIds, children }: CallProviderProps) {
  const [controller] = useState(createController);
  // Plain inputs are written during render, so a handler running next sees them; a
  // session change publishes state, so it waits for the commit.
  controller.setChannels(channelIds);
  controller.setSelectedChannel(selectedChannelId);
  useLayoutEffect(() => {
    controller.setSession({ token, userId, orgId });
  }, [controller, token, userId, orgId]);
  useEffect(() => {
    const off = registerSessionHook("resetCallState", () => controller.resetCallState());
    return () => {
      off();
      controller.dispose();
    };
  }, [controller]);
  return <CallControllerContext.Provider value={controller}>{children}</CallControllerContext.Provider>;
}

export function useCallController(): CallController {
  const controller = useContext(CallControllerContext);
  if (!controller) throw new Error("useCallController must be used within a CallProvider");
  return controller;
}

export function useCallState<T>(selector: (state: CallControllerState) => T): T {
  return useStore(useCallController().store, selector);
}
