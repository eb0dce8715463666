import { lazy, Suspense, useCallback, useEffect, useRef, useState } from "react";
import { useNavigate, useSearchParams } from "react-router-dom";
import { acceptInvitation } from "../../api/invitations";
import { failureMessage, isUnauthorized } from "../../api/request";
import { DESTINATION_PATHS, resolveDestination } from "../../api/session/accessCheck";
import { clearStoredSession, getStoredToken, storeSessionToken } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { InvitationsScreen } from "./InvitationsScreen";
import { recoveryNotice, type PendingInvitationCard, type RepairOrganization } from "./invitationScreenRules";
import { loadPendingInvitations, loadRepairOrganizations, loadUserEmail } from "./noOrgApi";

const OrgCreationDialog = lazy(async () => ({ default: (await import("../signup/OrgCreationDialog")).OrgCreationDialog }));

export function NoOrganizationPage() {
  const [params] = useSearchParams();
  const navigate = useNavigate();
  const notice = recoveryNotice(params.get("repairSource"), params.get("repairWorkspaceName"));
  const [email, setEmail] = useState("");
  const [invitations, setInvitations] = useState<PendingInvitationCard[]>([]);
  const [repairs, setRepairs] = useState<RepairOrganization[]>([]);
  const [firstLoad, setFirstLoad] = useState(true);
  const [invitationsLoaded, setInvitationsLoaded] = useState(false);
  const [accepting, setAccepting] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [creating, setCreating] = useState(false);
  const current = useRef<AbortController | null>(null);

  const leave = useCallback(() => {
    current.current?.abort();
    clearStoredSession();
    navigate("/login", { replace: true });
  }, [navigate]);

  const load = useCallback(() => {
    const token = getStoredToken();
    if (!token) return leave();
    current.current?.abort();
    const controller = new AbortController();
    current.current = controller;
    const run = async <T,>(request: Promise<T>, apply: (value: T) => void, empty: () => void) => {
      try {
        const value = await request;
        if (!controller.signal.aborted) apply(value);
      } catch (caught) {
        if (controller.signal.aborted) return;
        if (isUnauthorized(caught)) return leave();
        console.warn("[NoOrganizationPage] Failed to load recovery state:", caught);
        empty();
      }
    };
    void Promise.all([
      run(loadUserEmail(token, controller.signal), setEmail, () => setEmail("")),
      run(loadRepairOrganizations(token, controller.signal), setRepairs, () => setRepairs([])),
      run(
        loadPendingInvitations(token, controller.signal),
        (list) => {
          setInvitations(list);
          setInvitationsLoaded(true);
        },
        () => {
          setInvitations([]);
          setInvitationsLoaded(true);
        },
      ),
    ]).then(() => {
      if (!controller.signal.aborted) setFirstLoad(false);
    });
  }, [leave]);

  useEffect(() => {
    load();
    const onVisible = () => document.visibilityState === "visible" && load();
    window.addEventListener("focus", load);
    document.addEventListener("visibilitychange", onVisible);
    return () => {
      window.removeEventListener("focus", load);
      document.removeEventListener("visibilitychange", onVisible);
      current.current?.abort();
    };
  }, [load]);

  const goToDestination = async (orgId: string | null) => {
    const destination = await resolveDestination(orgId);
    navigate(destination === "billing" ? DESTINATION_PATHS.billing : "/", { replace: true });
  };

  const handleAccept = async (invitationToken: string) => {
    const token = getStoredToken();
    if (!token) return leave();
    setAccepting(invitationToken);
    setError(null);
    try {
      const session = await acceptInvitation(invitationToken, token);
      storeSessionToken(session.token, session.orgId);
      await goToDestination(session.orgId);
    } catch (caught) {
      if (isUnauthorized(caught)) return leave();
      console.warn("[NoOrganizationPage] Failed to accept invitation:", caught);
      setError(failureMessage(caught, "Failed to accept invitation"));
      load();
    } finally {
      setAccepting(null);
    }
  };

  const handleCreated = () => {
    setCreating(false);
    const token = getStoredToken();
    if (!token) return leave();
    void goToDestination(tokenOrgId(token));
  };

  return (
    <div className="h-full overflow-y-auto bg-surface">
      <InvitationsScreen
        mode="no-workspaces"
        email={email}
        invitations={invitations}
        repairOrganizations={repairs}
        notice={notice}
        loading={firstLoad}
        invitationsLoaded={invitationsLoaded}
        acceptingToken={accepting}
        error={error}
        onAccept={(token) => void handleAccept(token)}
        onCreateOrganization={() => setCreating(true)}
        onRefresh={load}
        onSignOut={leave}
      />
      {creating && (
        <Suspense fallback={null}>
          <OrgCreationDialog
            open
            token={getStoredToken()}
            onClose={() => {
              setCreating(false);
              load();
            }}
            onCreated={handleCreated}
          />
        </Suspense>
      )}
    </div>
  );
}
