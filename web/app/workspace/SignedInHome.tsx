import { useEffect, useState } from "react";
import { isCorvaneApiError } from "../../api/request";
import { onSessionInvalid, signOut } from "../../api/session/sessionOperations";
import { getStoredToken } from "../../api/session/storage";
import { Button } from "../ui/Button";
import { displayName, fetchCurrentUser, type CurrentUser } from "./workspaceApi";

export function SignedInHome() {
  const [user, setUser] = useState<CurrentUser | null>(null);

  useEffect(() => {
    const token = getStoredToken();
    if (!token) return;
    const controller = new AbortController();
    fetchCurrentUser(token, controller.signal).then(setUser, (error: unknown) => {
      if (isCorvaneApiError(error) && error.status === 401) onSessionInvalid();
      else if (!controller.signal.aborted) console.error("[MainApp] Failed to load current user:", error);
    });
    return () => controller.abort();
  }, []);

  return (
    <div className="flex min-h-full items-center justify-center bg-background-app p-6 text-ink">
      <div className="space-y-4 text-center">
        <p className="text-sm text-ink-muted">Signed in as</p>
        <p className="text-lg font-semibold">{user ? displayName(user) : "…"}</p>
        <Button onClick={() => void signOut()}>Sign out</Button>
      </div>
    </div>
  );
}
