import { redirect, type RouteObject, type ShouldRevalidateFunction } from "react-router-dom";
import { NotFound } from "../NotFound";
import { guardRoute, type GuardContext, type GuardedRoute } from "./guards";
import { InitialGuardFallback, RootLayout } from "./RootLayout";

// Each screen is its own chunk, fetched while its guard runs: the sign-in screen does not
// carry the workspace, and the workspace does not carry the screens it never shows.
const workspacePage = async () => {
  const [page, wiring] = await Promise.all([import("../workspace/WorkspacePage"), import("../workspace/workspaceWiring")]);
  wiring.installWorkspaceWiring();
  return { Component: page.WorkspacePage };
};
const loginPage = async () => ({ Component: (await import("../auth/LoginPage")).LoginPage });
const signupPage = async () => ({ Component: (await import("../signup/SignupPage")).SignupPage });
const forgotPasswordPage = async () => ({ Component: (await import("../auth/ForgotPasswordPage")).ForgotPasswordPage });
const noOrganizationPage = async () => ({ Component: (await import("../invitations/NoOrganizationPage")).NoOrganizationPage });
const chooserPage = async () => ({ Component: (await import("../chooser/WorkspaceChooserPage")).WorkspaceChooserPage });
const selectPlanPage = async () => ({ Component: (await import("../billing/SelectPlanPage")).SelectPlanPage });
const paymentVerificationPage = async () => ({
  Component: (await import("../billing/PaymentVerificationPage")).PaymentVerificationPage,
});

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
        { path: "/", loader: guarded("/", ctx), shouldRevalidate: workspaceRevalidation, lazy: workspacePage },
        { path: "/login", loader: guarded("/login", ctx), lazy: loginPage },
        { path: "/signup", loader: guarded("/signup", ctx), lazy: signupPage },
        { path: "/forgot-password", loader: guarded("/forgot-password", ctx), lazy: forgotPasswordPage },
        { path: "/select-workspace", loader: guarded("/select-workspace", ctx), lazy: chooserPage },
        { path: "/onboarding/no-org", loader: guarded("/onboarding/no-org", ctx), lazy: noOrganizationPage },
        { path: "/select-plan", loader: guarded("/select-plan", ctx), lazy: selectPlanPage },
        { path: "/payment-verification", loader: guarded("/payment-verification", ctx), lazy: paymentVerificationPage },
        { path: "*", element: <NotFound /> },
      ],
    },
  ];
}
