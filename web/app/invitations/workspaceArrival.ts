import { format } from "date-fns";
import { acceptInvitation, validateInvitationForCaller } from "../../api/invitations";
import { currentAddress, navigateTo, pathWithParams } from "../../api/session/navigation";
import { onSessionInvalid, signOut } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { tokenOrgId } from "../../api/session/tokens";
import { onSessionTransition } from "../../api/session/transition";
import { frameDialogs } from "../workspace/frameDialogs";
import { handleOrgSwitch } from "../workspace/orgSwitch";
import { addressWithoutInvitation, InvitationArrival } from "./invitationArrival";

/** The workspace frame's one invitation controller. */
export const workspaceArrival = new InvitationArrival({
  session: () => sessionStore.getState().token,
  activeOrgId: () => sessionStore.getState().activeOrgId ?? tokenOrgId(sessionStore.getState().token),
  validate: validateInvitationForCaller,
  accept: acceptInvitation,
  prompt: () => frameDialogs.getState().invitationPrompt,
  setPrompt: (prompt) => frameDialogs.setState({ invitationPrompt: prompt }),
  dropInvitationFromAddress: () => {
    const { pathname, search } = currentAddress();
    navigateTo(addressWithoutInvitation(pathname, search), { replace: true });
  },
  signOutForInvitation: (invitationToken) => signOut({ inviteToken: invitationToken, redirectTo: "accept_invite_signup" }),
  switchOrg: handleOrgSwitch,
  openReplacement: (replacementToken) =>
    navigateTo(pathWithParams("/", { inviteToken: replacementToken, flow: "acceptInvite" }), { replace: true }),
  onSessionInvalid,
  onSessionTransition,
  formatDate: (seconds) => format(new Date(seconds * 1000), "MMM d, yyyy"),
});
