import { useCallback, useEffect, useLayoutEffect, useMemo, useRef } from "react";
import { useSearchParams } from "react-router-dom";
import { getRealtimeClient } from "../../api/realtime";
import { routerAddress } from "../../api/session/navigation";
import { requestMessageJump } from "../../messaging/messageJump";
import { decideChannelSelection, fallbackChannel, parseView, type WorkspaceView } from "./channelSelection";
import { openFrameDialog } from "./frameDialogs";
import { workspaceIntegrations } from "./integrations";
import { reloadChannelList } from "./useWorkspaceLoading";
import { useWorkspace } from "./useWorkspace";

type ParamChange = Record<string, string | null>;

export interface WorkspaceNavigation {
  selectedChannelId: string | null;
  view: WorkspaceView | null;
  boardId: string | null;
  selectChannel(channelId: string): void;
  showView(view: "home" | "activity" | "tasks" | "files"): void;
  selectBoard(boardId: string): void;
  showApps(): void;
  showInvitations(): void;
  /** Opens a channel from a message link or an activity item, centred on the message when one is named. */
  navigateToChannel(channelId: string, messageId?: string): void;
}

export interface SelectionContext {
  token: string | null;
  userId: string | null;
  accessible: boolean;
  transitioning: boolean;
}

export function useWorkspaceSelection({ token, userId, accessible, transitioning }: SelectionContext): WorkspaceNavigation {
  const [params, setParams] = useSearchParams();
  const channels = useWorkspace((state) => state.channels);
  const channelsLoaded = useWorkspace((state) => state.channelsLoaded);
  const selectedChannelId = params.get("channelId") || null;
  const view = parseView(params.get("view"));
  const boardId = params.get("boardId") || null;

  // The workspace page's own address changes replace the history entry. They
  // edit the address the router is heading to, which may be newer than the
  // rendered one (another change still waiting for the route's loader).
  const change = useCallback(
    (next: ParamChange) =>
      setParams(
        (previous) => {
          const updated = new URLSearchParams(routerAddress()?.search ?? previous);
          for (const [key, value] of Object.entries(next)) {
            if (value === null) updated.delete(key);
            else updated.set(key, value);
          }
          return updated;
        },
        { replace: true },
      ),
    [setParams],
  );

  const selectChannel = useCallback(
    (channelId: string) => {
      workspaceIntegrations.closeThread();
      workspaceIntegrations.prefetchChannel(channelId);
      change({ channelId, view: null, boardId: null });
    },
    [change],
  );

  // Answers arrive after renders; they act on the selection and list as they are then.
  const latest = useRef({ selectedChannelId, channels });
  useLayoutEffect(() => {
    latest.current = { selectedChannelId, channels };
  });

  const moveOff = useCallback(
    (exclude: string | null) => {
      workspaceIntegrations.closeThread();
      workspaceIntegrations.clearChannelStore();
      const fallback = fallbackChannel(latest.current.channels, exclude);
      if (fallback) change({ channelId: fallback.id, view: null, boardId: null });
      else change({ channelId: null, view: "home", boardId: null });
    },
    [change],
  );

  // Every opening that the service answers 404 or 410 counts, also for a
  // channel that was gone before and has been chosen again.
  const channelGone = useCallback(
    (channelId: string) => {
      if (latest.current.selectedChannelId !== channelId) return;
      console.warn("[MainApp] Selected channel is unavailable in this workspace, refreshing channel list:", channelId);
      reloadChannelList();
      moveOff(channelId);
    },
    [moveOff],
  );

  // Default channel and stale selections.
  useEffect(() => {
    const action = decideChannelSelection({ channels, channelsLoaded, selectedChannelId, view });
    if (action.kind === "select-default") change({ channelId: action.channelId });
    else if (action.kind === "replace-stale") {
      console.warn("[MainApp] Selected channel is not part of the active workspace, clearing stale selection:", action.staleId);
      moveOff(action.staleId);
    }
  }, [channels, channelsLoaded, selectedChannelId, view, change, moveOff]);

  // A message link ("?channelId=…&messageId=…", as the assistant's answers
  // make) opens its channel centred on the message; the address then drops it.
  const linkedMessageId = params.get("messageId");
  useEffect(() => {
    if (!linkedMessageId) return;
    if (selectedChannelId) requestMessageJump(selectedChannelId, linkedMessageId);
    change({ messageId: null });
  }, [linkedMessageId, selectedChannelId, change]);

  // "createOrg=true" opens the organization-creation dialog once.
  const createOrg = params.get("createOrg");
  useEffect(() => {
    if (createOrg === null) return;
    if (createOrg === "true") openFrameDialog({ orgCreation: true });
    change({ createOrg: null });
  }, [createOrg, change]);

  // Losing the organization drops the channel from the address. Without a
  // token the session is ending and its own navigation must not be overtaken.
  const orgsLoaded = useWorkspace((state) => state.orgsLoaded);
  useEffect(() => {
    if (token && orgsLoaded && !accessible && selectedChannelId) change({ channelId: null });
  }, [token, orgsLoaded, accessible, selectedChannelId, change]);

  const selectedInList = selectedChannelId !== null && channels.some((channel) => channel.id === selectedChannelId);
  useEffect(() => {
    if (!selectedChannelId) {
      console.info("[MainApp] No channel selected, clearing active channel state");
      workspaceIntegrations.clearActiveChannel();
      return;
    }
    if (!selectedInList || !token || !userId || !accessible || transitioning) return;
    console.info("[MainApp] Channel changed, bootstrapping data for:", selectedChannelId.slice(0, 8));
    void workspaceIntegrations.bootstrapChannel(selectedChannelId).then((outcome) => {
      if (outcome === "gone") channelGone(selectedChannelId);
    });
    getRealtimeClient().joinChannel(selectedChannelId);
  }, [selectedChannelId, selectedInList, token, userId, accessible, transitioning, channelGone]);

  return useMemo(
    () => ({
      selectedChannelId,
      view,
      boardId,
      selectChannel,
      showView: (next) => {
        workspaceIntegrations.closeThread();
        change({ view: next, channelId: null, boardId: null });
      },
      selectBoard: (nextBoard) => {
        workspaceIntegrations.closeThread();
        change({ view: "tasks", boardId: nextBoard });
      },
      showApps: () => {
        workspaceIntegrations.closeThread();
        change({ view: "apps" });
      },
      showInvitations: () => change({ view: "invites" }),
      navigateToChannel: (channelId, messageId) => {
        if (messageId) requestMessageJump(channelId, messageId);
        selectChannel(channelId);
      },
    }),
    [selectedChannelId, view, boardId, selectChannel, change],
  );
}
