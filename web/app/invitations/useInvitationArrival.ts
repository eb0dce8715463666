import { useEffect, useRef } from "react";
import { useSearchParams } from "react-router-dom";
import { useStore } from "zustand";
import { workspaceArrival } from "./workspaceArrival";

/**
 * Starts judging the address's invitation once the signed-in user's e-mail
 * is known and no acceptance runs. The same token is judged once; a prompt
 * takes it out of the address, an acceptance leaves the page.
 */
export function useInvitationArrival(userEmail: string | null | undefined): void {
  const [params] = useSearchParams();
  const inviteToken = params.get("inviteToken") || null;
  const accepting = useStore(workspaceArrival.state, (state) => state.acceptingToken !== null);
  const judged = useRef<string | null>(null);

  useEffect(() => {
    if (!inviteToken) {
      judged.current = null;
      return;
    }
    if (!userEmail || accepting || judged.current === inviteToken) return;
    judged.current = inviteToken;
    void workspaceArrival.arrive(inviteToken, userEmail);
  }, [inviteToken, userEmail, accepting]);

  useEffect(
    () => () => {
      judged.current = null;
      workspaceArrival.cancel();
    },
    [],
  );
}
