import { useEffect, useState } from "react";
import { validateInvitationDetails, type InvitationDetails } from "../../api/invitations";

export interface InviteValidation {
  validating: boolean;
  details: InvitationDetails | null;
  error: string | null;
}

/** Validates the sign-in screen's invitation; a newer token cancels the older request. */
export function useInviteValidation(inviteToken: string | null): InviteValidation {
  const [state, setState] = useState<InviteValidation>({ validating: Boolean(inviteToken), details: null, error: null });
  useEffect(() => {
    if (!inviteToken) {
      setState({ validating: false, details: null, error: null });
      return;
    }
    const controller = new AbortController();
    setState({ validating: true, details: null, error: null });
    // The reason texts load only with an invitation: the sign-in screen stays small.
    Promise.all([validateInvitationDetails(inviteToken, controller.signal), import("../signup/invitationReasons")])
      .then(([details, reasons]) => {
        if (controller.signal.aborted) return;
        setState({ validating: false, details, error: details.valid ? null : reasons.invitationReasonMessage(details.reason) });
      })
      .catch(() => {
        if (controller.signal.aborted) return;
        setState({ validating: false, details: null, error: "Failed to validate invitation. Please try again." });
      });
    return () => controller.abort();
  }, [inviteToken]);
  return state;
}
