import { lazy, Suspense } from "react";
import { ChannelPane } from "./ChannelPane";
import type { Channel } from "../../api/chat/channels";
import { chooseContent, fallbackChannel, type WorkspaceView } from "./channelSelection";
import type { WorkspaceNavigation } from "./useWorkspaceSelection";
import { retryWorkspaceLoad } from "./useWorkspaceLoading";
import { ChannelUnavailable, ViewPlaceholder, WelcomeScreen, WorkspaceLoadError } from "./WorkspaceScreens";
import { useWorkspace } from "./useWorkspace";

// Home and Activity load on first use, in a chunk of their own.
const HomeScreen = lazy(() => import("../../home/HomeScreens").then((module) => ({ default: module.HomeScreen })));
const ActivityScreen = lazy(() => import("../../home/HomeScreens").then((module) => ({ default: module.ActivityScreen })));

// The task boards load on first use, in a chunk of their own.
const TasksView = lazy(() => import("../../tasks/TasksView"));

// The assistant channel's view (with its prompt panel) loads on first use.
const AssistantChatArea = lazy(() => import("../../messaging/assistant/AssistantChatArea"));

// The pending invitations load on first use, in a chunk of their own.
const WorkspaceInvitations = lazy(() => import("../invitations/WorkspaceInvitations"));

// Apps and Files load on first use, in a chunk of their own.
const AppsScreen = lazy(() => import("../../integrations/IntegrationScreens").then((module) => ({ default: module.AppsScreen })));
const FilesScreen = lazy(() => import("../../integrations/IntegrationScreens").then((module) => ({ default: module.FilesScreen })));

const VIEW_TITLES: Record<WorkspaceView, string> = {
  invites: "Invitations",
  home: "Home",
  activity: "Activity",
  tasks: "Tasks",
  files: "Files",
  apps: "Apps",
};

/** Leaves the Invitations view for the channel the address still names, else the default one, else Home. */
function backToWorkspace(navigation: WorkspaceNavigation, channels: readonly Channel[]): void {
  const channelId = navigation.selectedChannelId ?? fallbackChannel(channels)?.id ?? null;
  if (channelId) navigation.selectChannel(channelId);
  else navigation.showView("home");
}

export function ContentChooser({ navigation, currentUserId }: { navigation: WorkspaceNavigation; currentUserId: string | null }) {
  const channels = useWorkspace((state) => state.channels);
  const channelsLoaded = useWorkspace((state) => state.channelsLoaded);
  const channelError = useWorkspace((state) => state.channelError);
  const retrying = useWorkspace((state) => state.retrying);
  const choice = chooseContent({
    view: navigation.view,
    channels,
    channelsLoaded,
    selectedChannelId: navigation.selectedChannelId,
    channelError,
  });
  const goHome = () => navigation.showView("home");

  switch (choice.kind) {
    case "view":
      if (choice.view === "home" || choice.view === "activity") {
        const Screen = choice.view === "home" ? HomeScreen : ActivityScreen;
        return (
          <Suspense fallback={null}>
            <Screen currentUserId={currentUserId} navigateToChannel={navigation.navigateToChannel} />
          </Suspense>
        );
      }
      if (choice.view === "tasks") {
        return (
          <Suspense fallback={null}>
            <TasksView
              boardId={navigation.boardId}
              currentUserId={currentUserId}
              onSelectBoard={(boardId) => (boardId ? navigation.selectBoard(boardId) : navigation.showView("tasks"))}
            />
          </Suspense>
        );
      }
      if (choice.view === "apps") {
        return (
          <Suspense fallback={null}>
            <AppsScreen />
          </Suspense>
        );
      }
      if (choice.view === "files") {
        return (
          <Suspense fallback={null}>
            <FilesScreen navigateToChannel={navigation.navigateToChannel} />
          </Suspense>
        );
      }
      if (choice.view === "invites") {
        return (
          <Suspense fallback={null}>
            <WorkspaceInvitations onBackToWorkspace={() => backToWorkspace(navigation, channels)} />
          </Suspense>
        );
      }
      return <ViewPlaceholder title={VIEW_TITLES[choice.view]} />;
    case "assistant":
      return (
        <Suspense fallback={null}>
          <AssistantChatArea channel={choice.channel} currentUserId={currentUserId} />
        </Suspense>
      );
    case "channel":
      return (
        <ChannelPane channel={choice.channel} currentUserId={currentUserId} />
      );
    case "load-error":
      return <WorkspaceLoadError message={choice.message} retrying={retrying} onRetry={retryWorkspaceLoad} onGoHome={goHome} />;
    case "unavailable":
      return <ChannelUnavailable onGoHome={goHome} />;
    case "welcome":
      return <WelcomeScreen />;
  }
}
