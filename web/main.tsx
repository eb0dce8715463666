import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RouterProvider, createBrowserRouter } from "react-router-dom";
import { logServiceAddresses } from "./api/config";
import { setSessionNavigator } from "./api/session/navigation";
import { scheduleSplashDismissal } from "./assets/splash";
import { applyInitialTheme } from "./app/theme";
import { wireSessionToRealtime } from "./app/sessionWiring";
import { browserGuardContext } from "./app/routing/guardContext";
import { createRoutes } from "./app/routing/routes";
import { installWorkspaceIntegrations, missingWorkspaceIntegrations } from "./app/workspace/integrations";
import { workspaceActions } from "./app/workspace/workspaceStore";
import { navigateToChannel } from "./messaging/messageJump";
import { installMessaging } from "./messaging/messagingWiring";
import { installMessageOperations } from "./messaging/operations/operationsInstance";
import { installTasks } from "./tasks/tasksWiring";

scheduleSplashDismissal(document, window.localStorage);
logServiceAddresses();
applyInitialTheme();
wireSessionToRealtime();
installWorkspaceIntegrations(installMessaging({ onReadUpTo: (channelId, seq) => workspaceActions.raiseReadMark(channelId, seq) }));
installWorkspaceIntegrations(installTasks());
installWorkspaceIntegrations(installMessageOperations());
installWorkspaceIntegrations({
  // The notification prompt is not part of this build yet; its own wiring
  // takes this place.
  requestNotificationPermission: () => {},
});
installWorkspaceIntegrations({ navigateToChannel });
const notInstalled = missingWorkspaceIntegrations();
if (notInstalled.length > 0) console.error("[MainApp] Workspace integrations never installed:", notInstalled.join(", "));

const router = createBrowserRouter(createRoutes(browserGuardContext));
setSessionNavigator((to, options) => void router.navigate(to, { replace: options?.replace ?? false }));

const root = document.getElementById("root");
if (!root) throw new Error("The index document has no #root element");

createRoot(root).render(
  <StrictMode>
    <div className="h-full w-full">
      <RouterProvider router={router} />
    </div>
  </StrictMode>,
);
