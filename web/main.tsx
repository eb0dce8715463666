import { StrictMode } from "react";
import { createRoot } from "react-dom/client";
import { RouterProvider, createBrowserRouter } from "react-router-dom";
import { logServiceAddresses } from "./api/config";
import { setSessionNavigator } from "./api/session/navigation";
import { scheduleSplashDismissal } from "./assets/splash";
import { applyInitialTheme } from "./app/theme";
import { browserGuardContext } from "./app/routing/guardContext";
import { createRoutes } from "./app/routing/routes";
import { UpdateNotice } from "./app/update/UpdateNotice";
import { ImageViewerMount } from "./messaging/render/ImageViewerMount";
import { registerComponents } from "./calls/meetingKit";

scheduleSplashDismissal(document, window.localStorage);
logServiceAddresses();
applyInitialTheme();
registerComponents();
// The workspace's stores and their wiring load with the workspace's route (routes.tsx).

const router = createBrowserRouter(createRoutes(browserGuardContext));
setSessionNavigator(
  (to, options) => void router.navigate(to, { replace: options?.replace ?? false }),
  () => router.state.navigation.location ?? router.state.location,
);

const root = document.getElementById("root");
if (!root) throw new Error("The index document has no #root element");

createRoot(root).render(
  <StrictMode>
    <div className="h-full w-full">
      <RouterProvider router={router} />
      <UpdateNotice />
      <ImageViewerMount />
    </div>
  </StrictMode>,
);
