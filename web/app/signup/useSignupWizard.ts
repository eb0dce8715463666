import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import { useNavigate } from "react-router-dom";
import { validateInvitationDetails, type InvitationDetails } from "../../api/invitations";
import { isCorvaneApiError, type JsonValue } from "../../api/request";
import { DESTINATION_PATHS, resolveDestination } from "../../api/session/accessCheck";
import { pathWithParams } from "../../api/session/navigation";
import { ORG_ID_KEY, TOKEN_KEY, USER_ID_KEY } from "../../api/session/storage";
import { classifySignupFailure, invitationReasonMessage } from "./invitationReasons";
import { NameChecker, uncheckedName, type NameCheckState } from "./nameCheck";
import {
  emailPreflight,
  organizationNamePreflight,
  sendInvitations,
  signup,
  type SendInvitationsResult,
  type SignupResult,
} from "./signupApi";
import { emailError, nextStep, orgNameError, previousStep, signupFlow, systemTimezone, type StepNumber } from "./signupRules";

export interface SignupForm {
  email: string;
  firstName: string;
  lastName: string;
  password: string;
  confirmPassword: string;
  orgName: string;
  teamSize: string;
  primaryUseCase: string;
  roleInCompany: string;
  referralSource: string;
  invitationToken: string;
  invitedOrg: { name: string; inviterName: string; organizationId: string; email: string } | null;
}

export const EMPTY_FORM: SignupForm = {
  email: "",
  firstName: "",
  lastName: "",
  password: "",
  confirmPassword: "",
  orgName: "",
  teamSize: "",
  primaryUseCase: "",
  roleInCompany: "",
  referralSource: "",
  invitationToken: "",
  invitedOrg: null,
};

export interface LoginRequired {
  organization: string | null;
  email: string;
  message: string | null;
}

export interface RecoveryHint {
  path: "join";
  identifier: string;
  message: string;
}

const INVALID_LINK = "This invitation link is no longer valid. Recover the invitation or start a fresh signup.";

function payloadField(error: unknown, key: string): string | null {
  if (!isCorvaneApiError(error)) return null;
  const payload: JsonValue | null = error.payload;
  if (typeof payload !== "object" || payload === null || Array.isArray(payload)) return null;
  const value = payload[key];
  return typeof value === "string" ? value : null;
}

function errorText(error: unknown): string | null {
  return isCorvaneApiError(error) ? payloadField(error, "error") : null;
}

export function useSignupWizard(inviteToken: string | null, flowParam: string | null) {
  const navigate = useNavigate();
  const [form, setForm] = useState<SignupForm>(EMPTY_FORM);
  const [step, setStep] = useState<StepNumber>(1);
  const [loading, setLoading] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [result, setResult] = useState<SignupResult | null>(null);
  const [loginRequired, setLoginRequired] = useState<LoginRequired | null>(null);
  const [validating, setValidating] = useState(false);
  const [preflight, setPreflight] = useState<{ next: string; message: string } | null>(null);
  const [invalidInvite, setInvalidInvite] = useState<string | null>(null);
  const [replacement, setReplacement] = useState<{ token: string; organization: string } | null>(null);
  const [recoveryHint, setRecoveryHint] = useState<RecoveryHint | null>(null);
  const [nameCheck, setNameCheck] = useState<NameCheckState>(uncheckedName(""));
  const [inviteResults, setInviteResults] = useState<SendInvitationsResult | null>(null);
  const inFlight = useRef(false);

  const invitationFlow = form.invitationToken !== "" && form.invitedOrg !== null;
  const flow = signupFlow(invitationFlow, flowParam);

  const checker = useMemo(() => new NameChecker({ request: organizationNamePreflight, onChange: setNameCheck }), []);
  useEffect(() => () => checker.dispose(), [checker]);

  /** Runs one request of the wizard at a time; a second is ignored. */
  const exclusive = useCallback(async (work: () => Promise<void>) => {
    if (inFlight.current) return;
    inFlight.current = true;
    setLoading(true);
    try {
      await work();
    } finally {
      inFlight.current = false;
      setLoading(false);
    }
  }, []);

  const rememberReplacement = (details: InvitationDetails) => {
    setReplacement(
      details.replacedByNewerInvitation && details.replacementToken
        ? { token: details.replacementToken, organization: details.organizationName || "this workspace" }
        : null,
    );
  };

  // Validation on opening and on each change of the token.
  useEffect(() => {
    setLoginRequired(null);
    setInvalidInvite(null);
    setReplacement(null);
    setError(null);
    setStep(1);
    if (!inviteToken) {
      setForm(EMPTY_FORM);
      return;
    }
    let cancelled = false;
    setLoading(true);
    setValidating(true);
    validateInvitationDetails(inviteToken)
      .then((details) => {
        if (cancelled) return;
        rememberReplacement(details);
        if (!details.valid) {
          const message = invitationReasonMessage(details.reason) ?? invitationReasonMessage(null);
          setError(message);
          setInvalidInvite(message);
          return;
        }
        if (details.userExists) {
          setLoginRequired({ organization: details.organizationName, email: details.email ?? "", message: null });
          return;
        }
        setForm({
          ...EMPTY_FORM,
          email: details.email ?? "",
          invitationToken: inviteToken,
          invitedOrg: {
            name: details.organizationName || "this workspace",
            inviterName: details.inviterName || "A team member",
            organizationId: details.organizationId ?? "",
            email: details.email ?? "",
          },
        });
      })
      .catch(() => {
        if (cancelled) return;
        const message = "Failed to validate invitation. Please try again.";
        setError(message);
        setInvalidInvite(message);
      })
      .finally(() => {
        if (cancelled) return;
        setLoading(false);
        setValidating(false);
      });
    return () => {
      cancelled = true;
    };
  }, [inviteToken]);

  const update = useCallback(
    (patch: Partial<SignupForm>) => {
      setForm((current) => ({ ...current, ...patch }));
      if ("email" in patch) setPreflight(null);
      if ("orgName" in patch || "teamSize" in patch) {
        setRecoveryHint(null);
        setError(null);
      }
      if (patch.orgName !== undefined) checker.change(patch.orgName);
    },
    [checker],
  );

  /** A fresh validation before the account is made; false (with the unavailable screen) when it fails. */
  const revalidate = async (): Promise<boolean> => {
    try {
      const details = await validateInvitationDetails(form.invitationToken);
      if (details.valid) return true;
      rememberReplacement(details);
      setInvalidInvite(invitationReasonMessage(details.reason) ?? invitationReasonMessage(null));
    } catch {
      setInvalidInvite("Failed to validate invitation. Please try again.");
    }
    return false;
  };

  const finish = useCallback(
    async (session: SignupResult) => {
      localStorage.setItem(TOKEN_KEY, session.token);
      localStorage.setItem(USER_ID_KEY, session.userId);
      if (session.orgId) localStorage.setItem(ORG_ID_KEY, session.orgId);
      else localStorage.removeItem(ORG_ID_KEY);
      if (session.needsWorkspaceRepair) {
        navigate(pathWithParams("/onboarding/no-org", { repairSource: "signup", repairWorkspaceName: session.orgName }), { replace: true });
        return;
      }
      const destination = await resolveDestination(session.orgId);
      if (invitationFlow) {
        if (destination === "billing") navigate("/select-plan", { replace: true });
        else navigate("/");
        return;
      }
      navigate(DESTINATION_PATHS[destination], { replace: true });
    },
    [invitationFlow, navigate],
  );

  const baseBody = (): Record<string, string> => {
    const body: Record<string, string> = {
      email: form.email.trim().toLowerCase(),
      password: form.password,
      firstName: form.firstName.trim(),
      lastName: form.lastName.trim(),
      timezone: systemTimezone(),
    };
    return body;
  };

  const handleFailure = (caught: unknown) => {
    const failure = classifySignupFailure({
      error: errorText(caught),
      code: payloadField(caught, "code"),
      next: payloadField(caught, "next"),
      invitationFlow,
    });
    switch (failure.kind) {
      case "name-taken":
        setRecoveryHint({ path: "join", identifier: form.orgName.trim(), message: failure.hint });
        setStep(3);
        setError(failure.error);
        return;
      case "login":
        setLoginRequired({ organization: form.invitedOrg?.name ?? null, email: form.email.trim().toLowerCase(), message: failure.message });
        return;
      case "invitation-unavailable":
        setInvalidInvite(failure.message);
        return;
      case "error":
        setError(isCorvaneApiError(caught) || errorText(caught) ? failure.message : "Failed to create account");
    }
  };

  const submitEmail = () =>
    exclusive(async () => {
      setError(null);
      const problem = emailError(form.email);
      if (problem) return setError(problem);
      const invited = form.invitedOrg?.email ?? "";
      if (invited && form.email.trim().toLowerCase() !== invited.trim().toLowerCase()) {
        return setError(`This invitation is tied to ${invited}. Use that email to continue.`);
      }
      if (invitationFlow) return setStep(2);
      if (preflight && preflight.next !== "signup") return;
      try {
        const answer = await emailPreflight(form.email);
        if (answer.next === "signup") {
          setPreflight(null);
          setStep(2);
        } else if (answer.next === "account_access" || answer.next === "workspace_invitation") {
          setPreflight(answer);
        } else {
          console.warn("[SignupWizard] Unexpected email preflight decision:", answer.next);
          setError("We could not determine the next step for this email. Please try again.");
        }
      } catch (caught) {
        if (isCorvaneApiError(caught) && caught.status >= 500) {
          console.warn("[SignupWizard] Email preflight unavailable, continuing without routing hint.");
          setStep(2);
        } else if (isCorvaneApiError(caught)) {
          setError(errorText(caught) || "We could not check this email right now");
        } else {
          console.warn("[SignupWizard] Email preflight failed, continuing without routing hint:", caught);
          setStep(2);
        }
      }
    });

  const submitProfile = () =>
    exclusive(async () => {
      setError(null);
      if (flow === "accept-invite") {
        try {
          const session = await signup({ ...baseBody(), invitationToken: form.invitationToken });
          await finish(session);
        } catch (caught) {
          handleFailure(caught);
        }
        return;
      }
      if (invitationFlow && !(await revalidate())) return;
      const next = nextStep(flow, 2);
      if (next) setStep(next);
    });

  const submitWorkspace = () =>
    exclusive(async () => {
      setError(null);
      const problem = orgNameError(form.orgName) ?? (form.teamSize ? null : "Please select your team size");
      if (problem) return setError(problem);
      const answered = await checker.checkNow(form.orgName);
      if (answered && answered.available === false) {
        return setError(answered.message || "That workspace URL is not available.");
      }
      setStep(4);
    });

  const createAccount = () =>
    exclusive(async () => {
      setError(null);
      if (inviteToken && !form.invitationToken) return setInvalidInvite(INVALID_LINK);
      if (form.invitationToken && !(await revalidate())) return;
      const body = baseBody();
      for (const key of ["teamSize", "primaryUseCase", "roleInCompany", "referralSource"] as const) {
        if (form[key]) body[key] = form[key];
      }
      if (invitationFlow) body.invitationToken = form.invitationToken;
      else body.orgName = form.orgName.trim();
      try {
        setResult(await signup(body));
        setStep(5);
      } catch (caught) {
        handleFailure(caught);
      }
    });

  const sendTeamInvitations = (emails: string[]) =>
    exclusive(async () => {
      if (!result?.orgId) return;
      setError(null);
      try {
        setInviteResults(await sendInvitations(result.token, emails, result.orgId));
        await finish(result);
      } catch (caught) {
        setError(errorText(caught) || "Failed to send invitations");
      }
    });

  const finishWizard = () => {
    if (result) void finish(result);
  };

  const back = () => {
    setError(null);
    const previous = previousStep(flow, step);
    if (previous) setStep(previous);
  };

  return {
    form,
    update,
    step,
    flow,
    invitationFlow,
    loading,
    validating,
    error,
    preflight,
    loginRequired,
    invalidInvite,
    replacement,
    recoveryHint,
    nameCheck,
    inviteResults,
    result,
    submitEmail,
    submitProfile,
    submitWorkspace,
    createAccount,
    sendTeamInvitations,
    finishWizard,
    back,
    setStep,
  };
}

export type SignupWizard = ReturnType<typeof useSignupWizard>;
