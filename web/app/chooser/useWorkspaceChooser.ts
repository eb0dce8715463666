import { useCallback, useEffect, useRef, useState } from "react";
import { DESTINATION_PATHS, resolveDestination } from "../../api/session/accessCheck";
import { switchOrg } from "../../api/session/authApi";
import { navigateTo } from "../../api/session/navigation";
import { clearStoredSession, getStoredToken, storeSessionToken } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { isCorvaneApiError } from "../../api/request";
import { fetchUserOrganizations, type Organization } from "../../api/workspaceApi";
import { LOAD_FALLBACK, OPEN_FALLBACK } from "./chooserLogic";

function signOutLocally(): void {
  clearStoredSession();
  navigateTo("/login", { replace: true });
}

const endsSession = (error: unknown) => isCorvaneApiError(error) && (error.status === 401 || error.status === 403);

async function enterWorkspace(orgId: string): Promise<void> {
  const destination = await resolveDestination(orgId);
  navigateTo(destination === "billing" ? DESTINATION_PATHS.billing : "/", { replace: true });
}

export function useWorkspaceChooser() {
  const [token] = useState(getStoredToken);
  const [orgs, setOrgs] = useState<Organization[]>([]);
  const [repairOrgs, setRepairOrgs] = useState<Organization[]>([]);
  const [loading, setLoading] = useState(true);
  const [error, setError] = useState<string | null>(null);
  const [openingId, setOpeningId] = useState<string | null>(null);
  const opening = useRef(false);

  const reload = useCallback(async () => {
    if (!token) return;
    setLoading(true);
    setError(null);
    try {
      const answer = await fetchUserOrganizations(token, LOAD_FALLBACK);
      setOrgs(answer.orgs);
      setRepairOrgs(answer.repairNeededOrganizations);
    } catch (caught) {
      if (endsSession(caught)) signOutLocally();
      else setError(isCorvaneApiError(caught) ? caught.message : LOAD_FALLBACK);
    } finally {
      setLoading(false);
    }
  }, [token]);

  useEffect(() => {
    if (!token) signOutLocally();
    else void reload();
  }, [token, reload]);

  const open = useCallback(
    async (org: Organization) => {
      if (!token || opening.current) return;
      opening.current = true;
      setOpeningId(org.id);
      setError(null);
      try {
        const switched = await switchOrg(token, org.id, OPEN_FALLBACK);
        storeSessionToken(switched.token, switched.orgId);
        await enterWorkspace(switched.orgId);
      } catch (caught) {
        if (endsSession(caught)) signOutLocally();
        else setError(isCorvaneApiError(caught) ? caught.message : OPEN_FALLBACK);
      } finally {
        opening.current = false;
        setOpeningId(null);
      }
    },
    [token],
  );

  /** After a new organization was created elsewhere: enter the one the stored session names. */
  const continueWithStoredSession = useCallback(async () => {
    const stored = getStoredToken();
    const orgId = tokenOrgId(stored);
    if (!stored || !orgId) await reload();
    else await enterWorkspace(orgId);
  }, [reload]);

  return { token, orgs, repairOrgs, loading, error, openingId, reload, open, continueWithStoredSession };
}
