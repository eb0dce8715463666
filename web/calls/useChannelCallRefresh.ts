import { useEffect } from "react";
import { useStore } from "zustand";
import { channelStore } from "../messaging/channelStoreInstance";
import { useCallController } from "./CallContext";

/** The shown channel's call is re-read when the channel changes and when its messages finish loading. */
export function useChannelCallRefresh(channelId: string): void {
  const controller = useCallController();
  const loaded = useStore(channelStore.state, (state) => state.channelId === channelId && !state.loading);
  useEffect(() => {
    void controller.refreshActiveCall(channelId);
  }, [controller, channelId, loaded]);
}
