import { useStore } from "zustand";
import { appsClient } from "../api/appsClient";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { sessionStore } from "../api/session/sessionState";
import { useWorkspace } from "../app/workspace/useWorkspace";
import { AppsView } from "./AppsView";
import { FilesView } from "./FilesView";

// The Apps and Files views as the workspace frame opens them (one chunk,
// loaded on first use). The Apps view starts over for a new session token.

export function AppsScreen() {
  const token = useStore(sessionStore, (state) => state.token);
  const channels = useWorkspace((state) => state.channels);
  return <AppsView key={token ?? ""} token={token} channels={channels} client={appsClient} onSessionInvalid={onSessionInvalid} />;
}

export function FilesScreen({ navigateToChannel }: { navigateToChannel(channelId: string, messageId?: string): void }) {
  const token = useStore(sessionStore, (state) => state.token);
  const channels = useWorkspace((state) => state.channels);
  return <FilesView token={token} channels={channels} navigateToChannel={navigateToChannel} />;
}
