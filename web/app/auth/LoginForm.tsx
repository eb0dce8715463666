import { Eye, EyeOff } from "lucide-react";
import { lazy, Suspense, useState, type FormEvent } from "react";
import { webAppUrl } from "../../api/config";
import { isDesktopHost } from "../../api/host";
import { openExternalUrl } from "../../api/openExternalUrl";
import { signIn, signInWithInvite, switchOrg, type SignedInSession } from "../../api/session/authApi";
import { navigateTo, pathWithParams } from "../../api/session/navigation";
import { applySession } from "../../api/session/sessionOperations";
import { clearStoredSession } from "../../api/session/storage";
import { failureMessage } from "../../api/request";
import { asksToOpenInvited, inviteKind, lockedEmail, usesInviteLogin } from "./inviteLogin";
import type { InviteValidation } from "./useInviteValidation";
import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";
import { FormField, inputClass } from "./FormField";
import {
  emailLooksValid,
  forgotPasswordPath,
  passwordLooksValid,
  showsCredentialHelp,
  signInErrorMessage,
  signupPath,
  webSignupAddress,
} from "./loginLogic";

// Few readers ever open it: the dialog and its primitives load on the first open, not with the sign-in screen.
const ResendInvitationsDialog = lazy(async () => ({ default: (await import("./ResendInvitationsDialog")).ResendInvitationsDialog }));
const ReplacementDialog = lazy(async () => ({ default: (await import("./InviteLoginDialogs")).ReplacementDialog }));
const OpenInvitedDialog = lazy(async () => ({ default: (await import("./InviteLoginDialogs")).OpenInvitedDialog }));

export interface LoginFormProps {
  inviteToken: string | null;
  initialEmail: string;
  invite?: InviteValidation;
}

const NO_INVITE: InviteValidation = { validating: false, details: null, error: null };

function InviteCard({ kind, details, email }: { kind: ReturnType<typeof inviteKind>; details: InviteValidation["details"]; email: string | null }) {
  if (!details || kind === "none") return null;
  const organization = details.organizationName || "this workspace";
  const joined = details.acceptedAt ? `You joined on ${new Date(details.acceptedAt * 1000).toLocaleDateString(undefined, { dateStyle: "medium" })}. ` : "";
  return (
    <div className="rounded-md border border-hair bg-accent-soft p-3 text-sm">
      {kind === "held" && (
        <>
          <p className="font-medium">You're already in this workspace</p>
          <p>{`${joined}Sign in to switch to ${organization}.`}</p>
        </>
      )}
      {kind === "used" && (
        <>
          <p className="font-medium">This invitation was already used</p>
          <p>{`Sign in with ${email || "the invited email"} to open ${organization} if this workspace already belongs to you.`}</p>
        </>
      )}
      {kind === "new" && (
        <>
          <p className="font-medium">You've been invited!</p>
          <p>{`${details.inviterName || "A team member"} invited you to join ${organization}`}</p>
        </>
      )}
    </div>
  );
}

export function LoginForm({ inviteToken, initialEmail, invite = NO_INVITE }: LoginFormProps) {
  const kind = inviteKind(invite.details);
  const locked = lockedEmail(inviteToken, invite.details, initialEmail);
  const validating = invite.validating;
  const [replacementClosed, setReplacementClosed] = useState(false);
  const [heldSession, setHeldSession] = useState<SignedInSession | null>(null);
  const [openBusy, setOpenBusy] = useState(false);
  const [openError, setOpenError] = useState<string | null>(null);
  const [typedEmail, setEmail] = useState(initialEmail);
  const email = locked ?? typedEmail;
  const [password, setPassword] = useState("");
  const [emailTouched, setEmailTouched] = useState(false);
  const [passwordTouched, setPasswordTouched] = useState(false);
  const [showPassword, setShowPassword] = useState(false);
  const [submitting, setSubmitting] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [resendOpen, setResendOpen] = useState(false);
  const [resendUsed, setResendUsed] = useState(false);
  if (resendOpen && !resendUsed) setResendUsed(true);

  async function handleSubmit(event: FormEvent) {
    event.preventDefault();
    if (submitting || validating) return;
    setSubmitting(true);
    setError(null);
    try {
      const session =
        inviteToken && usesInviteLogin(inviteToken, kind) ? await signInWithInvite(email, password, inviteToken) : await signIn(email, password);
      // Nothing is stored until the person says which workspace to open.
      if (asksToOpenInvited(kind, invite.details, session.orgId)) {
        setHeldSession(session);
        setSubmitting(false);
        return;
      }
      applySession(session);
    } catch (caught) {
      setError(signInErrorMessage(caught));
      setSubmitting(false);
    }
  }

  async function handleOpenInvited() {
    const orgId = invite.details?.organizationId;
    if (!heldSession || !orgId || openBusy) return;
    setOpenBusy(true);
    setOpenError(null);
    try {
      const switched = await switchOrg(heldSession.token, orgId);
      applySession({ token: switched.token, userId: heldSession.userId, orgId: switched.orgId });
    } catch (caught) {
      clearStoredSession();
      const organization = invite.details?.organizationName || "this workspace";
      setOpenError(failureMessage(caught, `You signed in successfully, but Corvane could not open ${organization}. Please try again.`));
    } finally {
      setOpenBusy(false);
    }
  }

  const replacementToken = invite.details?.replacedByNewerInvitation ? invite.details.replacementToken : null;

  function handleCreateAccount() {
    if (isDesktopHost()) void openExternalUrl(webSignupAddress(webAppUrl));
    else navigateTo(signupPath(inviteToken));
  }

  return (
    <>
      <form onSubmit={handleSubmit} className="space-y-5" noValidate>
        {validating && (
          <div role="status" className="rounded-md border border-hair p-3 text-sm">
            <p className="font-medium">Checking invitation…</p>
            <p className="text-ink-muted">We are validating this workspace invite before sign-in continues.</p>
          </div>
        )}
        <InviteCard kind={kind} details={invite.details} email={locked} />
        {invite.error && (
          <p role="alert" className="rounded-md border border-danger/30 bg-danger-soft p-3 text-sm text-danger">
            {invite.error}
          </p>
        )}
        <FormField id="login-email" label="Email address" valid={emailTouched && emailLooksValid(email)}>
          <input
            id="login-email"
            type="email"
            autoComplete="email"
            placeholder="you@company.com"
            value={email}
            readOnly={locked !== null}
            onChange={(event) => setEmail(event.target.value)}
            onBlur={() => setEmailTouched(true)}
            disabled={submitting || validating}
            className={inputClass}
          />
        </FormField>
        {locked && <p className="-mt-3 text-xs text-ink-muted">{`This invitation is tied to ${locked}. Sign in with this email to continue.`}</p>}
        <FormField id="login-password" label="Password" valid={passwordTouched && passwordLooksValid(password)}>
          <div className="relative">
            <input
              id="login-password"
              type={showPassword ? "text" : "password"}
              autoComplete="current-password"
              placeholder="Enter your password"
              value={password}
              onChange={(event) => setPassword(event.target.value)}
              onBlur={() => setPasswordTouched(true)}
              disabled={submitting || validating}
              className={`${inputClass} pr-11`}
            />
            <button
              type="button"
              aria-label={showPassword ? "Hide password" : "Show password"}
              onClick={() => setShowPassword((shown) => !shown)}
              className="absolute inset-y-0 right-0 flex w-11 items-center justify-center text-ink-subtle hover:text-ink"
            >
              {showPassword ? <EyeOff className="size-4" strokeWidth={1.75} /> : <Eye className="size-4" strokeWidth={1.75} />}
            </button>
          </div>
        </FormField>
        <div className="flex justify-end">
          <Button variant="link" className="text-sm" disabled={validating} onClick={() => navigateTo(forgotPasswordPath(inviteToken, email))}>
            Forgot password?
          </Button>
        </div>

        {error && (
          <div role="alert" className="rounded-md border border-danger/30 bg-danger-soft p-3 text-sm text-danger">
            <p>{error}</p>
            {showsCredentialHelp(error) && (
              <>
                <p className="mt-1 text-ink-muted">Check the password, then reset it if you are not sure.</p>
                <div className="mt-3 flex flex-wrap gap-2">
                  <Button variant="secondary" className="h-8" onClick={() => navigateTo("/forgot-password")}>
                    Reset password
                  </Button>
                  <Button variant="secondary" className="h-8" onClick={() => setResendOpen(true)}>
                    Re-send workspace invitations
                  </Button>
                </div>
              </>
            )}
          </div>
        )}

        <Button type="submit" className="h-11 w-full" disabled={submitting || validating}>
          {(submitting || validating) && <Spinner />}
          {validating ? "Checking invitation..." : submitting ? "Signing in..." : "Sign in"}
        </Button>
      </form>

      <div className="mt-6 space-y-3 text-center text-sm text-ink-muted">
        <p>
          <Button variant="link" className="text-sm text-ink-muted" onClick={() => setResendOpen(true)}>
            Need us to re-send your workspace invitations?
          </Button>
        </p>
        <p>
          New to Corvane?{" "}
          <Button variant="link" className="text-sm font-medium" onClick={handleCreateAccount}>
            Create an account
          </Button>
        </p>
      </div>

      {(replacementToken || heldSession) && (
        <Suspense fallback={null}>
          {replacementToken && (
            <ReplacementDialog
              open={!replacementClosed}
              organization={invite.details?.organizationName || "this workspace"}
              onStay={() => setReplacementClosed(true)}
              onUse={() =>
                navigateTo(pathWithParams("/login", { inviteToken: replacementToken, email: initialEmail || invite.details?.email }), { replace: true })
              }
            />
          )}
          {heldSession && (
            <OpenInvitedDialog
              open
              organization={invite.details?.organizationName || "this workspace"}
              busy={openBusy}
              error={openError}
              onOpen={() => void handleOpenInvited()}
              onStay={() => {
                setHeldSession(null);
                setOpenError(null);
              }}
            />
          )}
        </Suspense>
      )}
      {resendUsed && (
        <Suspense fallback={null}>
          <ResendInvitationsDialog
            open={resendOpen}
            onOpenChange={setResendOpen}
            defaultEmail={email}
            onSignInWithEmail={(path) => navigateTo(path)}
          />
        </Suspense>
      )}
    </>
  );
}
