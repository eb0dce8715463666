import { Outlet, useLocation, useNavigation } from "react-router-dom";
import { ProgressScreen } from "./ProgressScreen";

/** Routes whose guard may take a while show the progress screen while it runs. */
export function showsProgressWhileGuarding(pathname: string): boolean {
  return pathname === "/" || pathname === "/select-plan";
}

export function RootLayout() {
  const navigation = useNavigation();
  const location = useLocation();
  const target = navigation.location;
  if (navigation.state === "loading" && target && target.pathname !== location.pathname && showsProgressWhileGuarding(target.pathname)) {
    return <ProgressScreen />;
  }
  return <Outlet />;
}

export function InitialGuardFallback() {
  return showsProgressWhileGuarding(window.location.pathname) ? <ProgressScreen /> : null;
}
