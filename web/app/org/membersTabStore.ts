import { createStore, type StoreApi } from "zustand/vanilla";
import { failureMessage } from "../../api/request";
import * as defaultApi from "./orgAdminApi";
import type { AccessRequest, OrgInvitation, OrgMember } from "./orgAdminApi";
import { addressesToSend, inviteResults, inviteRowErrors, isManager, memberDisplayName, reviewNotice, type InviteResult } from "./orgRules";

export type Confirmation =
  | { kind: "remove"; member: OrgMember }
  | { kind: "transfer"; member: OrgMember }
  | { kind: "revoke"; invitation: OrgInvitation }
  | { kind: "leave" };

export interface Notice {
  text: string;
  destructive: boolean;
}

export interface MembersTabState {
  members: OrgMember[];
  invitations: OrgInvitation[];
  requests: AccessRequest[];
  membersLoading: boolean;
  membersLoaded: boolean;
  invitationsLoading: boolean;
  requestsLoading: boolean;
  inviteRows: string[];
  inviteErrors: string[];
  inviteResults: InviteResult[];
  sending: boolean;
  notice: Notice | null;
  /** The one action running: "role:{id}", "remove:{id}", "approve:{id}", "leave", ... */
  runningKey: string | null;
  confirmation: Confirmation | null;
}

export interface MembersTabContext {
  orgId: string;
  token: string;
  role: string;
  reloadFrameMembers(): Promise<void>;
  reloadFrameOrganizations(): Promise<void>;
  leaveOrganization(orgId: string): Promise<void>;
  api?: Partial<typeof defaultApi>;
}

export interface MembersTabActions {
  load(): Promise<void>;
  /** The viewer's role changed while the tab is shown (the service tells the frame live). */
  roleChanged(role: string): Promise<void>;
  setInviteRow(index: number, value: string): void;
  addInviteRow(): void;
  removeInviteRow(index: number): void;
  sendInvitations(): Promise<void>;
  review(request: AccessRequest, decision: "approve" | "deny"): Promise<void>;
  changeRole(member: OrgMember, role: "admin" | "member"): Promise<void>;
  ask(confirmation: Confirmation): void;
  cancelConfirmation(): void;
  confirm(): Promise<void>;
}

export type MembersTabStore = StoreApi<MembersTabState & MembersTabActions>;

const initial = (manager: boolean): MembersTabState => ({
  members: [],
  invitations: [],
  requests: [],
  membersLoading: true,
  membersLoaded: false,
  invitationsLoading: manager,
  requestsLoading: manager,
  inviteRows: [""],
  inviteErrors: [],
  inviteResults: [],
  sending: false,
  notice: null,
  runningKey: null,
  confirmation: null,
});

/** One store per shown Members tab; its operations are the only place that calls the service. */
export function createMembersTabStore(context: MembersTabContext): MembersTabStore {
  const api = { ...defaultApi, ...context.api };
  const { orgId, token } = context;
  let manager = isManager(context.role);

  return createStore<MembersTabState & MembersTabActions>((set, get) => {
    const fail = (text: string) => set({ notice: { text, destructive: true } });
    const succeed = (text: string) => set({ notice: { text, destructive: false } });

    // With `report`, a failure shows; after a successful action it is only
    // logged, so the success notice stays and the lists keep their contents.
    const loadMembers = async (report: boolean) => {
      set({ membersLoading: true });
      try {
        set({ members: await api.listMembers(token, orgId), membersLoaded: true });
      } catch (error) {
        console.error("[OrgMembersTab] Failed to load members:", error);
        if (report) fail(failureMessage(error, "Failed to load workspace members."));
      } finally {
        set({ membersLoading: false });
      }
    };
    const loadInvitations = async (report: boolean) => {
      if (!manager) return;
      set({ invitationsLoading: true });
      try {
        set({ invitations: await api.listInvitations(token) });
      } catch (error) {
        console.error("[OrgMembersTab] Failed to load invitations:", error);
        if (report) fail(failureMessage(error, "Failed to load invitations."));
      } finally {
        set({ invitationsLoading: false });
      }
    };
    const loadRequests = async (report: boolean) => {
      if (!manager) return;
      set({ requestsLoading: true });
      try {
        set({ requests: await api.listAccessRequests(token, orgId) });
      } catch (error) {
        console.error("[OrgMembersTab] Failed to load workspace access requests:", error);
        if (report) fail(failureMessage(error, "Failed to load workspace access requests."));
      } finally {
        set({ requestsLoading: false });
      }
    };
    const refresh = () =>
      Promise.all([
        loadMembers(false),
        loadInvitations(false),
        loadRequests(false),
        context.reloadFrameMembers().catch((error: unknown) => console.error("[OrgMembersTab] Failed to reload members:", error)),
        context.reloadFrameOrganizations().catch((error: unknown) => console.error("[OrgMembersTab] Failed to reload organizations:", error)),
      ]);

    /** Runs one member action under its key: call, refresh, then the success text. */
    const run = async (key: string, action: () => Promise<string>, fallback: string) => {
      if (get().runningKey) return;
      set({ runningKey: key });
      try {
        const text = await action();
        succeed(text);
      } catch (error) {
        fail(failureMessage(error, fallback));
      } finally {
        set({ runningKey: null });
      }
    };

    const clearInviteFeedback = { inviteResults: [], inviteErrors: [], notice: null };

    return {
      ...initial(manager),

      async load() {
        await Promise.all([loadMembers(true), loadInvitations(true), loadRequests(true)]);
      },

      async roleChanged(role) {
        const nowManager = isManager(role);
        if (nowManager === manager) return;
        manager = nowManager;
        if (!manager) {
          set({ invitations: [], requests: [], invitationsLoading: false, requestsLoading: false });
          return;
        }
        await Promise.all([loadInvitations(true), loadRequests(true)]);
      },

      setInviteRow(index, value) {
        set((state) => ({ ...clearInviteFeedback, inviteRows: state.inviteRows.map((row, i) => (i === index ? value : row)) }));
      },
      addInviteRow() {
        set((state) => ({ inviteRows: [...state.inviteRows, ""] }));
      },
      removeInviteRow(index) {
        set((state) => (state.inviteRows.length < 2 ? {} : { inviteRows: state.inviteRows.filter((_, i) => i !== index) }));
      },

      async sendInvitations() {
        const { inviteRows, sending } = get();
        if (sending) return;
        const errors = inviteRowErrors(inviteRows);
        if (errors.length > 0) {
          set({ inviteErrors: errors });
          return;
        }
        const emails = addressesToSend(inviteRows);
        if (emails.length === 0) {
          set({ inviteErrors: ["Please enter at least one email address"] });
          return;
        }
        set({ sending: true, inviteErrors: [], inviteResults: [] });
        try {
          const answer = await api.sendInvitations(token, orgId, emails);
          set({ inviteResults: inviteResults(answer), inviteRows: [""] });
          void loadInvitations(false);
          void context.reloadFrameMembers().catch(() => undefined);
        } catch (error) {
          console.error("[OrgMembersTab] Failed to send invitations:", error);
          set({ inviteErrors: [failureMessage(error, "Failed to send invitations.")] });
        } finally {
          set({ sending: false });
        }
      },

      async review(request, decision) {
        await run(
          `${decision}:${request.id}`,
          async () => {
            const call = decision === "approve" ? api.approveAccessRequest : api.denyAccessRequest;
            const answer = await call(token, orgId, request.id);
            await refresh();
            return reviewNotice(answer);
          },
          "Failed to review workspace access request.",
        );
      },

      async changeRole(member, role) {
        await run(
          `role:${member.id}`,
          async () => {
            await api.changeMemberRole(token, orgId, member.id, role);
            await refresh();
            return `${memberDisplayName(member)} is now ${role}.`;
          },
          "Workspace update failed.",
        );
      },

      ask(confirmation) {
        if (!get().runningKey) set({ confirmation });
      },
      cancelConfirmation() {
        if (!get().runningKey) set({ confirmation: null });
      },

      async confirm() {
        const confirmation = get().confirmation;
        if (!confirmation || get().runningKey) return;
        switch (confirmation.kind) {
          case "remove": {
            const { member } = confirmation;
            await run(
              `remove:${member.id}`,
              async () => {
                await api.removeMember(token, orgId, member.id);
                await refresh();
                return `${memberDisplayName(member)} was removed from the workspace.`;
              },
              "Workspace update failed.",
            );
            break;
          }
          case "transfer": {
            const { member } = confirmation;
            await run(
              `transfer:${member.id}`,
              async () => {
                await api.transferOwnership(token, orgId, member.id);
                await refresh();
                return `${memberDisplayName(member)} is now the workspace owner.`;
              },
              "Workspace update failed.",
            );
            break;
          }
          case "revoke": {
            const { invitation } = confirmation;
            await run(
              `revoke:${invitation.id}`,
              async () => {
                await api.revokeInvitation(token, invitation.id);
                await loadInvitations(false);
                return `Invitation for ${invitation.invitee_email} was revoked.`;
              },
              "Failed to revoke invitation.",
            );
            break;
          }
          case "leave": {
            set({ runningKey: "leave" });
            try {
              await context.leaveOrganization(orgId);
            } catch (error) {
              fail(failureMessage(error, "Failed to leave workspace."));
            } finally {
              set({ runningKey: null });
            }
            break;
          }
          default: {
            const unhandled: never = confirmation;
            return unhandled;
          }
        }
        set({ confirmation: null });
      },
    };
  });
}
