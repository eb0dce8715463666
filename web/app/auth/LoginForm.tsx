import { Eye, EyeOff } from "lucide-react";
import { lazy, Suspense, useState, type FormEvent } from "react";
import { webAppUrl } from "../../api/config";
import { isDesktopHost } from "../../api/host";
import { openExternalUrl } from "../../api/openExternalUrl";
import { signIn } from "../../api/session/authApi";
import { navigateTo } from "../../api/session/navigation";
import { applySession } from "../../api/session/sessionOperations";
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

export interface LoginFormProps {
  inviteToken: string | null;
  initialEmail: string;
}

export function LoginForm({ inviteToken, initialEmail }: LoginFormProps) {
  const [email, setEmail] = useState(initialEmail);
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
    if (submitting) return;
    setSubmitting(true);
    setError(null);
    try {
      applySession(await signIn(email, password));
    } catch (caught) {
      setError(signInErrorMessage(caught));
      setSubmitting(false);
    }
  }

  function handleCreateAccount() {
    if (isDesktopHost()) void openExternalUrl(webSignupAddress(webAppUrl));
    else navigateTo(signupPath(inviteToken));
  }

  return (
    <>
      <form onSubmit={handleSubmit} className="space-y-5" noValidate>
        <FormField id="login-email" label="Email address" valid={emailTouched && emailLooksValid(email)}>
          <input
            id="login-email"
            type="email"
            autoComplete="email"
            placeholder="you@company.com"
            value={email}
            onChange={(event) => setEmail(event.target.value)}
            onBlur={() => setEmailTouched(true)}
            disabled={submitting}
            className={inputClass}
          />
        </FormField>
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
              disabled={submitting}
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
          <Button variant="link" className="text-sm" onClick={() => navigateTo(forgotPasswordPath(inviteToken, email))}>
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

        <Button type="submit" className="h-11 w-full" disabled={submitting}>
          {submitting && <Spinner />}
          {submitting ? "Signing in..." : "Sign in"}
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
