import * as api from "../../api/workspaceApi";
import { httpStatusOf as statusOf } from "../../api/workspaceApi";
import { applyReadMarks } from "../../messaging/readMarks";
import type { LoadKeyHolder } from "./loadKey";
import { loadWithRetries, type RetryOptions } from "./retryPolicy";
import { workspaceIntegrations } from "./integrations";
import { CHANNEL_LOAD_ERROR, DEFAULT_ORG_NAME, ORGS_LOAD_ERROR, normaliseChannels, workspaceActions, workspaceStore } from "./workspaceStore";

export interface LoadScope {
  token: string;
  orgId: string | null;
  userId: string | null;
  key: string;
  keys: LoadKeyHolder;
  onSessionInvalid(): void;
  /** Test seams for the retry waits. */
  retry?: Pick<RetryOptions, "sleep" | "random">;
  api?: Partial<typeof api>;
}

function call<K extends keyof typeof api>(scope: LoadScope, name: K): (typeof api)[K] {
  return (scope.api?.[name] ?? api[name]) as (typeof api)[K];
}

// A load belongs to the key and to the page it started under: a retry still
// waiting when the page closes must not land when another page opens the frame.
const current = (scope: LoadScope) => {
  const mount = scope.keys.mount;
  return () => scope.keys.isCurrent(scope.key) && scope.keys.mount === mount;
};

const channelLoads = new Map<string, Promise<void>>();

/** A channel list that arrives after the organization turned out to be inaccessible must not show. */
function stillAccessible(orgId: string): boolean {
  const { orgs, orgsLoaded } = workspaceStore.getState();
  return !orgsLoaded || orgs.some((org) => org.id === orgId);
}

/** The channel list; a second request under the same load key joins the running one. */
export function loadChannels(scope: LoadScope): Promise<void> {
  const running = channelLoads.get(scope.key);
  if (running) return running;
  const isCurrent = current(scope);
  const orgId = scope.orgId;
  const load = (async () => {
    try {
      const outcome = await loadWithRetries("channels", () => call(scope, "listChannels")(scope.token), { isCurrent, ...scope.retry });
      if (outcome.stale || !isCurrent() || !orgId || !stillAccessible(orgId)) return;
      const channels = normaliseChannels(outcome.value, orgId);
      workspaceActions.channelsLoaded(applyReadMarks(channels, workspaceStore.getState().readMarks));
    } catch (error) {
      if (!isCurrent()) return;
      const status = statusOf(error);
      if (status === 401) scope.onSessionInvalid();
      else if (status === 403 || status === 409) workspaceActions.channelsLoaded([]);
      else {
        console.error("Failed to load channels:", error);
        workspaceActions.channelsFailed(CHANNEL_LOAD_ERROR);
      }
    } finally {
      channelLoads.delete(scope.key);
    }
  })();
  channelLoads.set(scope.key, load);
  return load;
}

export async function loadOrgMembers(scope: LoadScope): Promise<void> {
  const { orgId, token } = scope;
  if (!orgId) return;
  const isCurrent = current(scope);
  try {
    const members = await call(scope, "fetchOrgMembers")(token, orgId);
    if (!isCurrent()) return;
    workspaceActions.membersLoaded(members);
    const ids = [...new Set([...members.map((member) => member.id), ...(scope.userId ? [scope.userId] : [])])];
    const presence = await workspaceIntegrations.queryPresence(token, ids);
    if (isCurrent()) workspaceActions.applyPresence(presence);
  } catch (error) {
    if (!isCurrent()) return;
    if (error instanceof Error && error.message.startsWith("HTTP 401")) scope.onSessionInvalid();
    else console.error("[MainApp] Failed to load org members:", error);
  }
}

export async function loadOrgDetails(scope: LoadScope): Promise<void> {
  const { orgId, token } = scope;
  if (!orgId) return;
  const isCurrent = current(scope);
  try {
    const outcome = await loadWithRetries("organization details", () => call(scope, "fetchOrgDetails")(token, orgId), {
      isCurrent,
      ...scope.retry,
    });
    if (outcome.stale || !isCurrent()) return;
    if (outcome.value.name) workspaceStore.setState({ orgName: outcome.value.name });
  } catch (error) {
    if (!isCurrent()) return;
    const status = statusOf(error);
    if (status === 401) scope.onSessionInvalid();
    else if (status === 403 || status === 409) workspaceStore.setState({ orgName: DEFAULT_ORG_NAME });
    else console.error("[MainApp] Failed to load org details:", error);
  }
}

export async function loadUserOrganizations(scope: LoadScope): Promise<void> {
  const isCurrent = current(scope);
  try {
    const outcome = await loadWithRetries("user organizations", () => call(scope, "fetchUserOrganizations")(scope.token), {
      isCurrent,
      ...scope.retry,
    });
    if (outcome.stale || !isCurrent()) return;
    const { orgs, repairNeededOrganizations } = outcome.value;
    const active = scope.orgId ? orgs.find((org) => org.id === scope.orgId) : undefined;
    workspaceStore.setState({
      orgs,
      repairOrgs: repairNeededOrganizations,
      orgsLoaded: true,
      orgsError: null,
      ...(active?.name ? { orgName: active.name } : {}),
    });
  } catch (error) {
    if (!isCurrent()) return;
    if (statusOf(error) === 401) {
      scope.onSessionInvalid();
      return;
    }
    console.error("[MainApp] Failed to load user organizations:", error);
    // A failure says nothing about which organizations the account has: the
    // previous list (if any) stays, and without one the organization is not
    // judged inaccessible. The frame stays and offers to try again.
    workspaceStore.setState({ orgsError: ORGS_LOAD_ERROR });
  }
}

export async function loadPendingInvitations(scope: LoadScope): Promise<void> {
  const isCurrent = current(scope);
  try {
    const invitations = await call(scope, "fetchPendingInvitations")(scope.token);
    if (!isCurrent()) return;
    workspaceStore.setState({ invitations, invitationsLoaded: true });
  } catch (error) {
    if (!isCurrent()) return;
    if (statusOf(error) === 401) {
      scope.onSessionInvalid();
      return;
    }
    console.error("[MainApp] Failed to load pending invitations:", error);
    workspaceStore.setState({ invitationsLoaded: true });
  }
}

export async function loadCurrentUser(scope: LoadScope): Promise<void> {
  const isCurrent = current(scope);
  try {
    const user = await call(scope, "fetchCurrentUser")(scope.token);
    if (isCurrent()) workspaceStore.setState({ currentUser: user });
  } catch (error) {
    if (!isCurrent()) return;
    if (statusOf(error) === 401) scope.onSessionInvalid();
    else console.error("[MainApp] Failed to load current user:", error);
  }
}
