import { useStore } from "zustand";
import { chatApi } from "../api/chatApiClient";
import { sessionStore } from "../api/session/sessionState";
import { ActivityView } from "./ActivityView";
import { HomeView } from "./HomeView";

export interface HomeScreenProps {
  currentUserId: string | null;
  navigateToChannel(channelId: string, messageId?: string): void;
}

// Each view starts over for a new session token: its stores belong to one token.

export function HomeScreen({ currentUserId, navigateToChannel }: HomeScreenProps) {
  const token = useStore(sessionStore, (state) => state.token);
  return <HomeView key={token ?? ""} token={token} currentUserId={currentUserId} source={chatApi} navigateToChannel={navigateToChannel} />;
}

export function ActivityScreen({ navigateToChannel }: HomeScreenProps) {
  const token = useStore(sessionStore, (state) => state.token);
  return <ActivityView key={token ?? ""} token={token} api={chatApi} navigateToChannel={navigateToChannel} />;
}
