/** The account actions bound to the frame's session and workspace store. */
import { onSessionInvalid } from "../../api/session/sessionOperations";
import { sessionStore } from "../../api/session/sessionState";
import { workspaceStore } from "../workspace/workspaceStore";
import { createAccountActions, type AccountActions } from "./accountActions";
import { postPasswordChange, putProfile } from "./profileApi";

export const accountActions: AccountActions = createAccountActions({
  token: () => sessionStore.getState().token,
  putProfile,
  postPasswordChange,
  setCurrentUser: (user) => workspaceStore.setState({ currentUser: user }),
  onSessionInvalid,
});
