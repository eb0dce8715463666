import { useEffect, useMemo, useRef, useState } from "react";
import { failureMessage, isUnauthorized } from "../../api/request";
import { DESTINATION_PATHS, resolveDestination } from "../../api/session/accessCheck";
import { navigateTo, pathWithParams } from "../../api/session/navigation";
import { getStoredToken, storeSessionToken } from "../../api/session/storage";
import { tokenOrgId } from "../../api/session/tokens";
import { billingApi } from "../billing/billingApi";
import { browserPageEnvironment, chooseFreePlan, paymentReturnUrl, runCheckout } from "../billing/checkout";
import { CompactPlanPicker } from "../billing/CompactPlanPicker";
import { createPlanCatalogue } from "../billing/planCatalogue";
import { Button } from "../ui/Button";
import { Dialog } from "../ui/Dialog";
import { InviteTeamStep } from "./InviteTeamStep";
import { NameChecker, uncheckedName, type NameCheckState } from "./nameCheck";
import { createOrganization, organizationNamePreflight, sendInvitations, type SendInvitationsResult } from "./signupApi";
import { orgNameError, systemTimezone } from "./signupRules";
import { WorkspaceFields } from "./WorkspaceFields";

type Stage = "organization" | "plan" | "invite" | "repair";
const TITLES: Record<Stage, string> = {
  organization: "Create Organization",
  plan: "Select Plan",
  invite: "Invite Teammates",
  repair: "Workspace Setup Still Running",
};
const EXPIRED_NOTICE = "Your session expired while creating this workspace. Close this dialog, sign in again, and retry.";

export interface OrgCreationDialogProps {
  open: boolean;
  token: string | null;
  onClose(): void;
  /** The created organization, once the person is done with it. */
  onCreated(org: { id: string; name: string }): void;
}

export function OrgCreationDialog({ open, token, onClose, onCreated }: OrgCreationDialogProps) {
  const [stage, setStage] = useState<Stage>("organization");
  const [orgName, setOrgName] = useState("");
  const [teamSize, setTeamSize] = useState("");
  const [check, setCheck] = useState<NameCheckState>(uncheckedName(""));
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [expired, setExpired] = useState(false);
  const [session, setSession] = useState(token);
  const [created, setCreated] = useState<{ id: string; name: string } | null>(null);
  const [repairName, setRepairName] = useState("");
  const [results, setResults] = useState<SendInvitationsResult | null>(null);
  const inFlight = useRef(false);
  const checker = useMemo(() => new NameChecker({ request: organizationNamePreflight, onChange: setCheck }), []);
  const env = useMemo(browserPageEnvironment, []);
  const catalogue = useMemo(() => createPlanCatalogue(billingApi, env), [env]);
  useEffect(() => () => checker.dispose(), [checker]);
  useEffect(() => {
    if (stage === "plan") void catalogue.loadPlans();
  }, [stage, catalogue]);

  async function exclusive(work: () => Promise<void>) {
    if (inFlight.current) return;
    inFlight.current = true;
    setBusy(true);
    setError(null);
    try {
      await work();
    } finally {
      inFlight.current = false;
      setBusy(false);
    }
  }

  const sessionExpired = (text: string) => {
    setExpired(true);
    setError(text);
  };

  const handleCreate = () =>
    exclusive(async () => {
      const problem = orgNameError(orgName) ?? (teamSize ? null : "Please select your team size");
      if (problem) return setError(problem);
      if (!session) return sessionExpired("Your session expired. Sign in again and then retry workspace creation.");
      try {
        const answer = await createOrganization(session, orgName.trim(), teamSize, systemTimezone());
        if (!answer.orgId || answer.needsWorkspaceRepair) {
          if (answer.token) {
            storeSessionToken(answer.token, tokenOrgId(answer.token));
            setSession(answer.token);
          }
          setRepairName(answer.orgName || orgName.trim());
          setStage("repair");
          return;
        }
        if (!answer.token) return setError("Organization was created, but the workspace session could not be prepared");
        const org = { id: answer.orgId, name: answer.orgName || orgName.trim() };
        setCreated(org);
        setSession(answer.token);
        storeSessionToken(answer.token, answer.orgId);
        setStage("plan");
      } catch (caught) {
        if (isUnauthorized(caught)) return sessionExpired("Your session expired. Sign in again and then retry this action.");
        setError(failureMessage(caught, "Failed to create organization"));
      }
    });

  const handleFreePlan = () =>
    exclusive(async () => {
      try {
        await chooseFreePlan(billingApi, env);
        setStage("invite");
      } catch (caught) {
        setError(failureMessage(caught, "Failed to activate free plan"));
      }
    });

  const handlePaidPlan = (planId: string) =>
    exclusive(async () => {
      try {
        await runCheckout(billingApi, planId, env, { returnUrl: paymentReturnUrl(env.origin), beforeLeave: onClose });
      } catch (caught) {
        setError(failureMessage(caught, "Failed to start checkout"));
      }
    });

  const handleSend = (emails: string[]) =>
    exclusive(async () => {
      if (!session || !created) return;
      try {
        setResults(await sendInvitations(session, emails, created.id));
      } catch (caught) {
        if (isUnauthorized(caught)) return sessionExpired("Your session expired. Sign in again and then retry this action.");
        setError(failureMessage(caught, "Failed to send invitations"));
      }
    });

  const finish = () => {
    if (created) onCreated(created);
  };

  const continueFromRepair = async () => {
    const orgId = tokenOrgId(getStoredToken());
    const destination = await resolveDestination(orgId);
    onClose();
    if (destination === "no-org") {
      navigateTo(pathWithParams("/onboarding/no-org", { repairSource: "create-org", repairWorkspaceName: repairName || orgName.trim() }));
    } else {
      navigateTo(DESTINATION_PATHS[destination]);
    }
  };

  return (
    <Dialog open={open} onOpenChange={(next) => !next && !busy && onClose()} title={TITLES[stage]}>
      {expired && <p className="mb-3 rounded-md bg-danger/5 p-3 text-sm text-danger">{EXPIRED_NOTICE}</p>}
      {stage === "organization" && (
        <form
          className="space-y-4"
          onSubmit={(event) => {
            event.preventDefault();
            void handleCreate();
          }}
        >
          <div>
            <h2 className="text-lg font-semibold">Create your workspace</h2>
            <p className="text-sm text-ink-muted">Set up your organization to start collaborating</p>
          </div>
          <WorkspaceFields
            orgName={orgName}
            teamSize={teamSize}
            check={check}
            onNameChange={(name) => {
              setOrgName(name);
              setError(null);
              checker.change(name);
            }}
            onTeamSizeChange={(size) => {
              setTeamSize(size);
              setError(null);
            }}
          />
          {error && (
            <p role="alert" className="text-sm text-danger">
              {error}
            </p>
          )}
          <div className="flex gap-2">
            <Button variant="secondary" onClick={onClose} disabled={busy}>
              Back
            </Button>
            <Button type="submit" className="flex-1" disabled={busy || check.checking}>
              {busy ? "Processing..." : check.checking ? "Checking URL..." : "Create workspace"}
            </Button>
          </div>
        </form>
      )}
      {stage === "plan" && (
        <CompactPlanPicker
          catalogue={catalogue}
          dialogBusy={busy}
          dialogError={error}
          onFreePlan={() => void handleFreePlan()}
          onPaidPlan={(planId) => void handlePaidPlan(planId)}
          onBack={() => setStage("organization")}
        />
      )}
      {stage === "invite" && <InviteTeamStep busy={busy} error={error} results={results} onSend={handleSend} onFinish={finish} />}
      {stage === "repair" && (
        <div className="space-y-3 text-sm">
          <p className="font-medium">Workspace created, setup is still finishing</p>
          <p>
            {repairName
              ? `${repairName} was created successfully, but setup hit a temporary issue.`
              : "Your workspace was created successfully, but setup hit a temporary issue."}
          </p>
          <p className="text-ink-muted">
            Your session is still valid. We will route you to the recovery view so you can keep working while this workspace finishes repairing.
          </p>
          <div className="flex justify-end gap-2">
            <Button variant="secondary" onClick={onClose}>
              Close
            </Button>
            <Button onClick={() => void continueFromRepair()}>Continue</Button>
          </div>
        </div>
      )}
    </Dialog>
  );
}
