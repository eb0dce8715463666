import { useNavigate } from "react-router-dom";
import { pathWithParams } from "../../api/session/navigation";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { ResendInvitationsTrigger } from "./DialogTriggers";
import { passwordStrength, stepIndicator, type SignupFlow, type StepNumber } from "./signupRules";
import type { LoginRequired } from "./useSignupWizard";

export function StepIndicatorView({ flow, step }: { flow: SignupFlow; step: StepNumber }) {
  const indicator = stepIndicator(flow, step);
  return (
    <div className="space-y-2" aria-label="Sign-up progress">
      <div className="flex justify-between text-xs">
        {indicator.labels.map((label, i) => (
          <span key={label} className="flex items-center gap-1" data-state={indicator.states[i]}>
            <span
              className={cn(
                "h-2 w-2 rounded-full",
                indicator.states[i] === "upcoming" ? "bg-hair-strong" : "bg-accent",
                indicator.states[i] === "current" && "ring-2 ring-accent/30",
              )}
            />
            {label}
          </span>
        ))}
      </div>
      <div className="h-1 rounded bg-hair">
        <div className="h-1 rounded bg-accent" style={{ width: `${indicator.progress * 100}%` }} />
      </div>
    </div>
  );
}

export function PasswordMeter({ password }: { password: string }) {
  const strength = passwordStrength(password);
  return (
    <div className="space-y-1 text-xs">
      <div className="flex justify-between">
        <span>Password strength: {strength.label}</span>
        <span>{strength.score}/4</span>
      </div>
      <div className="flex gap-1">
        {[0, 1, 2, 3].map((i) => (
          <span key={i} className={cn("h-1 flex-1 rounded", i < strength.score ? "bg-accent" : "bg-hair")} />
        ))}
      </div>
      <p className="text-ink-muted">{strength.feedback}</p>
    </div>
  );
}

export function LoginToContinue({ info, inviteToken }: { info: LoginRequired; inviteToken: string | null }) {
  const navigate = useNavigate();
  return (
    <div className="space-y-4">
      <h1 className="text-2xl font-semibold">Log in to Continue</h1>
      {info.organization && !info.message && (
        <p className="text-sm">This invitation is for your existing account in {info.organization}</p>
      )}
      <p className="text-sm text-ink-muted">{info.message || "Sign in with the invited email address to accept the workspace invitation."}</p>
      <Button className="w-full" onClick={() => navigate(pathWithParams("/login", { inviteToken, email: info.email }))}>
        Log in to continue
      </Button>
    </div>
  );
}

export function InvitationUnavailable({
  message,
  replacement,
  flowParam,
  email,
}: {
  message: string;
  replacement: { token: string; organization: string } | null;
  flowParam: string | null;
  email: string;
}) {
  const navigate = useNavigate();
  return (
    <div className="space-y-4">
      <h1 className="text-2xl font-semibold">Invitation unavailable</h1>
      <p role="alert" className="text-sm text-ink-muted">
        {message}
      </p>
      <div className="flex flex-col gap-2">
        {replacement && (
          <Button onClick={() => navigate(pathWithParams("/signup", { inviteToken: replacement.token, flow: flowParam }))}>
            Use the newer invite for {replacement.organization}
          </Button>
        )}
        <ResendInvitationsTrigger label="Recover workspace invitations" defaultEmail={email} />
        <Button variant="secondary" onClick={() => navigate("/login")}>
          Go to login
        </Button>
        <Button variant="link" onClick={() => navigate("/signup", { replace: true })}>
          Start a new workspace signup
        </Button>
      </div>
    </div>
  );
}
