import { createStore } from "zustand/vanilla";
import type { InvitationDetails } from "../../api/invitations";
import { isCorvaneApiError, isUnauthorized } from "../../api/request";
import { decideArrival, joinPrompt, type InvitationPrompt } from "./invitationPrompt";

// An invitation link opened inside the workspace, and the one accept call
// shared by its prompt and the Invitations view. No React; every effect
// goes through the injected operations.

export interface ArrivalOperations {
  session(): string | null;
  activeOrgId(): string | null;
  validate(invitationToken: string, session: string): Promise<InvitationDetails>;
  accept(invitationToken: string, session: string): Promise<{ token: string; orgId: string }>;
  prompt(): InvitationPrompt | null;
  setPrompt(prompt: InvitationPrompt | null): void;
  /** Takes the invitation out of the address, keeping channel, view and board. */
  dropInvitationFromAddress(): void;
  signOutForInvitation(invitationToken: string): Promise<void>;
  switchOrg(orgId: string): Promise<boolean>;
  openReplacement(replacementToken: string): void;
  onSessionInvalid(): void;
  onSessionTransition(token: string, orgId: string): Promise<void>;
  formatDate(seconds: number): string;
}

export type AcceptPlace = "prompt" | "screen";

export interface AcceptState {
  acceptingToken: string | null;
  promptError: string | null;
  screenError: string | null;
}

type AcceptOutcome = "accepted" | "failed" | "session-ended";

/** The address without the invitation, as the workspace keeps it (channel, view, board). */
export function addressWithoutInvitation(pathname: string, search: string): string {
  const params = new URLSearchParams(search);
  params.delete("inviteToken");
  params.delete("flow");
  const rest = params.toString();
  return rest ? `${pathname}?${rest}` : pathname;
}

const ERROR_FIELD: Record<AcceptPlace, "promptError" | "screenError"> = { prompt: "promptError", screen: "screenError" };

export class InvitationArrival {
  readonly state = createStore<AcceptState>(() => ({ acceptingToken: null, promptError: null, screenError: null }));
  private runs = 0;
  private confirming = false;

  constructor(private readonly ops: ArrivalOperations) {}

  /** Judges the token for the signed-in user; a newer call makes an older one's answer irrelevant. */
  async arrive(invitationToken: string, userEmail: string): Promise<void> {
    const run = ++this.runs;
    const session = this.ops.session();
    if (!session) return;
    let details: InvitationDetails | null;
    try {
      details = await this.ops.validate(invitationToken, session);
    } catch (error) {
      console.warn("[MainApp] Failed to validate invitation:", error);
      details = null;
    }
    if (run !== this.runs) return;
    const decision = decideArrival({
      token: invitationToken,
      details,
      userEmail,
      activeOrgId: this.ops.activeOrgId(),
      formatDate: this.ops.formatDate,
    });
    if (decision.kind === "prompt") {
      this.show(decision.prompt);
      return;
    }
    const shown = details;
    await this.accept(invitationToken, "prompt", () => {
      if (run === this.runs && shown) this.show(joinPrompt(invitationToken, shown));
    });
  }

  /** Leaves any running validation's answer unused. */
  cancel(): void {
    this.runs += 1;
  }

  /** Answers whether the invitation was accepted; a failure shows its text at `place`. */
  async accept(invitationToken: string, place: AcceptPlace, onFailure?: () => void): Promise<boolean> {
    if (this.state.getState().acceptingToken) return false;
    this.state.setState({ acceptingToken: invitationToken, [ERROR_FIELD[place]]: null });
    let outcome: AcceptOutcome = "failed";
    let session: { token: string; orgId: string } | null = null;
    try {
      const current = this.ops.session();
      if (!current) outcome = "session-ended";
      else {
        session = await this.ops.accept(invitationToken, current);
        outcome = "accepted";
      }
    } catch (error) {
      if (isUnauthorized(error)) outcome = "session-ended";
      else {
        // Only the service's answer has words for the user; a transport failure gets the plain text.
        const text = isCorvaneApiError(error) && error.message ? error.message : "Failed to accept invitation";
        this.state.setState({ [ERROR_FIELD[place]]: text });
      }
    }
    try {
      if (outcome === "session-ended") this.ops.onSessionInvalid();
      else if (session) await this.ops.onSessionTransition(session.token, session.orgId);
      // The prompt is in place before the mark clears, so a fresh run never starts in between.
      else onFailure?.();
    } finally {
      this.state.setState({ acceptingToken: null });
    }
    return outcome === "accepted";
  }

  /** The prompt's confirm button. */
  async confirm(): Promise<void> {
    const prompt = this.ops.prompt();
    if (!prompt || this.confirming) return;
    if (!prompt.actionable) return this.close();
    this.confirming = true;
    try {
      await this.runAction(prompt);
    } finally {
      this.confirming = false;
    }
  }

  /** The cancel button and closing the dialog; ignored while an acceptance runs. */
  dismiss(): void {
    if (this.state.getState().acceptingToken) return;
    this.close();
  }

  private async runAction(prompt: InvitationPrompt): Promise<void> {
    const fail = (text: string) => this.state.setState({ promptError: text });
    switch (prompt.action) {
      case "sign_out":
        await this.ops.signOutForInvitation(prompt.token);
        return;
      case "switch_org":
        if (!prompt.targetOrgId) return fail("This workspace could not be switched right now.");
        this.state.setState({ promptError: null });
        if (!(await this.ops.switchOrg(prompt.targetOrgId))) fail("Failed to switch workspace");
        return;
      case "use_replacement":
        if (!prompt.replacementToken) return fail("The newer invite could not be loaded right now.");
        this.close();
        this.ops.openReplacement(prompt.replacementToken);
        return;
      case "accept":
        await this.accept(prompt.token, "prompt");
        return;
      case null:
        this.close();
    }
  }

  private show(prompt: InvitationPrompt): void {
    this.ops.setPrompt(prompt);
    this.ops.dropInvitationFromAddress();
  }

  private close(): void {
    this.ops.setPrompt(null);
    this.state.setState({ promptError: null });
  }
}
