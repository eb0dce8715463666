import { redirect, type RouteObject, type ShouldRevalidateFunction } from "react-router-dom";
import { LoginPage } from "../auth/LoginPage";
import { NotFound } from "../NotFound";
import { PlaceholderScreen } from "../PlaceholderScreen";
import { WorkspaceChooserPage } from "../chooser/WorkspaceChooserPage";
import { WorkspacePage } from "../workspace/WorkspacePage";
import { guardRoute, type GuardContext, type GuardedRoute } from "./guards";
import { InitialGuardFallback, RootLayout } from "./RootLayout";

function guarded(route: GuardedRoute, ctx: GuardContext) {
  return async ({ request }: { request: Request }) => {
    const target = await guardRoute(route, new URL(request.url).searchParams, ctx);
    return target === null ? null : redirect(target);
  };
}

// The workspace page rewrites its own query (channel, view, board) all the
// time; those changes must not rerun its guard and flash the progress screen.
const workspaceRevalidation: ShouldRevalidateFunction = ({ currentUrl, nextUrl, defaultShouldRevalidate }) =>
  currentUrl.pathname !== nextUrl.pathname ||
  currentUrl.searchParams.get("inviteToken") !== nextUrl.searchParams.get("inviteToken")
    ? defaultShouldRevalidate
    : false;

export function createRoutes(ctx: GuardContext): RouteObject[] {
  return [
    {
      element: <RootLayout />,
      HydrateFallback: InitialGuardFallback,
      children: [
        { path: "/", loader: guarded("/", ctx), shouldRevalidate: workspaceRevalidation, element: <WorkspacePage /> },
        { path: "/login", loader: guarded("/login", ctx), element: <LoginPage /> },
        { path: "/signup", loader: guarded("/signup", ctx), element: <PlaceholderScreen title="Create your account" /> },
        { path: "/forgot-password", loader: guarded("/forgot-password", ctx), element: <PlaceholderScreen title="Reset your password" /> },
        { path: "/select-workspace", loader: guarded("/select-workspace", ctx), element: <WorkspaceChooserPage /> },
        { path: "/onboarding/no-org", loader: guarded("/onboarding/no-org", ctx), element: <PlaceholderScreen title="No active workspaces yet" /> },
        { path: "/select-plan", loader: guarded("/select-plan", ctx), element: <PlaceholderScreen title="Choose a plan" /> },
        { path: "/payment-verification", loader: guarded("/payment-verification", ctx), element: <PlaceholderScreen title="Verifying payment" /> },
        { path: "*", element: <NotFound /> },
      ],
    },
  ];
}
