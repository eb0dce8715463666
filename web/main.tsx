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
import { workspaceIntegrations } from "./app/workspace/integrations";
import { installMessaging } from "./messaging/messagingWiring";
import { installTasks } from "./tasks/tasksWiring";

scheduleSplashDismissal(document, window.localStorage);
logServiceAddresses();
applyInitialTheme();
wireSessionToRealtime();
Object.assign(workspaceIntegrations, installMessaging());
Object.assign(workspaceIntegrations, installTasks());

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
