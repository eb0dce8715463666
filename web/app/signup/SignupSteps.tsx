import { Check, Eye, EyeOff } from "lucide-react";
import { useState, type FormEvent, type ReactNode } from "react";
import { useNavigate } from "react-router-dom";
import { pathWithParams } from "../../api/session/navigation";
import { inputClass } from "../auth/FormField";
import { Button } from "../ui/Button";
import { cn } from "../ui/cn";
import { RequestAccessTrigger, ResendInvitationsTrigger } from "./DialogTriggers";
import { PasswordMeter } from "./SignupScreens";
import { confirmPasswordError, emailError, isFreeMail, nameError, passwordError } from "./signupRules";
import type { SignupWizard } from "./useSignupWizard";
import { WorkspaceFields } from "./WorkspaceFields";

function Heading({ title, subtitle }: { title: string; subtitle: ReactNode }) {
  return (
    <div>
      <h1 className="text-2xl font-semibold tracking-tight">{title}</h1>
      <p className="mt-1 text-sm text-ink-muted">{subtitle}</p>
    </div>
  );
}

function Alert({ text }: { text: string | null }) {
  if (!text) return null;
  return (
    <p role="alert" className="rounded-md border border-danger/30 bg-danger/5 p-3 text-sm text-danger">
      {text}
    </p>
  );
}

function submit(run: () => void) {
  return (event: FormEvent) => {
    event.preventDefault();
    run();
  };
}

export function EmailStep({ wizard, inviteToken }: { wizard: SignupWizard; inviteToken: string | null }) {
  const navigate = useNavigate();
  const [left, setLeft] = useState(false);
  const { form, invitationFlow, preflight, loading, error } = wizard;
  const locked = Boolean(inviteToken) || Boolean(form.invitedOrg?.email);
  const typed = form.email.trim().toLowerCase();
  return (
    <form onSubmit={submit(() => void wizard.submitEmail())} className="space-y-4">
      {invitationFlow && form.invitedOrg && (
        <div className="rounded-md bg-accent-soft p-3 text-sm">
          <p className="font-medium">You've been invited!</p>
          <p>{`${form.invitedOrg.inviterName} invited you to join ${form.invitedOrg.name}`}</p>
          <p className="text-ink-muted">{`This invitation was sent to ${form.invitedOrg.email}. Use this email to continue.`}</p>
        </div>
      )}
      {invitationFlow ? (
        <Heading title="Accept your invitation" subtitle="Your invite is tied to this email address and cannot be changed here" />
      ) : (
        <Heading title="Create your account" subtitle="Enter your work email to get started" />
      )}
      <label htmlFor="signup-email" className="block text-sm font-medium">
        Email address
      </label>
      <input
        id="signup-email"
        type="email"
        readOnly={locked}
        className={inputClass}
        placeholder="you@company.com"
        value={form.email}
        onChange={(e) => wizard.update({ email: e.target.value })}
        onBlur={() => setLeft(true)}
      />
      {locked && <p className="text-xs text-ink-muted">Invite email is locked to prevent accepting this workspace with a different account.</p>}
      {left && !error && emailError(form.email) === null && isFreeMail(form.email) && (
        <p className="text-xs text-ink-muted">We recommend using your work email for team collaboration</p>
      )}
      <Alert text={error} />
      {preflight?.next === "account_access" && (
        <div className="space-y-2 rounded-md border border-hair p-3 text-sm">
          <p className="font-medium">This email may already have access to Corvane</p>
          <p>{preflight.message}</p>
          <div className="flex flex-wrap gap-2">
            <Button onClick={() => navigate(pathWithParams("/login", { email: typed }))}>Sign in instead</Button>
            <ResendInvitationsTrigger label="Re-send invitations" defaultEmail={typed} />
          </div>
          <p className="text-xs text-ink-muted">If this is not the email you want to use, change it above and continue.</p>
        </div>
      )}
      {preflight?.next === "workspace_invitation" && (
        <div className="space-y-2 rounded-md border border-hair p-3 text-sm">
          <p className="font-medium">This email already has a workspace invitation</p>
          <p>{preflight.message}</p>
          <div className="flex flex-wrap gap-2">
            <Button onClick={() => navigate(pathWithParams("/login", { email: typed }))}>Sign in with this email</Button>
            <ResendInvitationsTrigger label="Recover workspace invite" defaultEmail={typed} />
          </div>
          <p className="text-xs text-ink-muted">
            If you want to create a separate workspace, change the email above first. Otherwise sign in or recover the invite for this address.
          </p>
        </div>
      )}
      <Button type="submit" className="w-full" disabled={loading || form.email.trim() === ""}>
        {loading ? "Loading..." : "Continue"}
      </Button>
    </form>
  );
}

function PasswordInput({ id, label, placeholder, value, onChange, onBlur, showLabel, hideLabel }: {
  id: string;
  label: string;
  placeholder: string;
  value: string;
  onChange(value: string): void;
  onBlur(): void;
  showLabel: string;
  hideLabel: string;
}) {
  const [shown, setShown] = useState(false);
  return (
    <div className="space-y-1.5">
      <label htmlFor={id} className="block text-sm font-medium">
        {label}
      </label>
      <div className="relative">
        <input id={id} type={shown ? "text" : "password"} className={inputClass} placeholder={placeholder} value={value} onChange={(e) => onChange(e.target.value)} onBlur={onBlur} />
        <button type="button" aria-label={shown ? hideLabel : showLabel} className="absolute right-2 top-3 text-ink-muted" onClick={() => setShown(!shown)}>
          {shown ? <EyeOff size={16} strokeWidth={1.75} /> : <Eye size={16} strokeWidth={1.75} />}
        </button>
      </div>
    </div>
  );
}

type ProfileField = "firstName" | "lastName" | "password" | "confirmPassword";

export function ProfileStep({ wizard }: { wizard: SignupWizard }) {
  const { form, loading, error } = wizard;
  const [left, setLeft] = useState<Record<ProfileField, boolean>>({ firstName: false, lastName: false, password: false, confirmPassword: false });
  const errors: Record<ProfileField, string | null> = {
    firstName: nameError(form.firstName),
    lastName: nameError(form.lastName),
    password: passwordError(form.password),
    confirmPassword: confirmPasswordError(form.password, form.confirmPassword),
  };
  const shown = (field: ProfileField) => (left[field] ? errors[field] : null);
  const leave = (field: ProfileField) => () => setLeft((current) => ({ ...current, [field]: true }));
  const handleContinue = () => {
    if (Object.values(errors).some(Boolean)) {
      setLeft({ firstName: true, lastName: true, password: true, confirmPassword: true });
      return;
    }
    void wizard.submitProfile();
  };
  const fieldError = (field: ProfileField) => shown(field) && <p className="text-xs text-danger">{shown(field)}</p>;
  return (
    <form onSubmit={submit(handleContinue)} className="space-y-4">
      <Heading title="Set up your profile" subtitle="Tell us a bit about yourself" />
      <div className="grid grid-cols-2 gap-3">
        <div className="space-y-1.5">
          <label htmlFor="signup-first-name" className="block text-sm font-medium">First name</label>
          <input id="signup-first-name" autoFocus className={inputClass} placeholder="John" value={form.firstName} onChange={(e) => wizard.update({ firstName: e.target.value })} onBlur={leave("firstName")} />
          {fieldError("firstName")}
        </div>
        <div className="space-y-1.5">
          <label htmlFor="signup-last-name" className="block text-sm font-medium">Last name</label>
          <input id="signup-last-name" className={inputClass} placeholder="Doe" value={form.lastName} onChange={(e) => wizard.update({ lastName: e.target.value })} onBlur={leave("lastName")} />
          {fieldError("lastName")}
        </div>
      </div>
      <PasswordInput id="signup-password" label="Password" placeholder="Create a strong password" value={form.password} onChange={(password) => wizard.update({ password })} onBlur={leave("password")} showLabel="Show password" hideLabel="Hide password" />
      {fieldError("password")}
      {form.password && <PasswordMeter password={form.password} />}
      {form.password && !shown("password") && (
        <ul className="flex gap-3 text-xs">
          {[
            ["6+ characters", form.password.length >= 6],
            ["Uppercase", /[A-Z]/.test(form.password)],
            ["Number", /[0-9]/.test(form.password)],
          ].map(([label, met]) => (
            <li key={label as string} className={cn(met ? "text-success" : "text-ink-subtle")}>{label as string}</li>
          ))}
        </ul>
      )}
      <PasswordInput id="signup-confirm-password" label="Confirm password" placeholder="Re-enter your password" value={form.confirmPassword} onChange={(confirmPassword) => wizard.update({ confirmPassword })} onBlur={leave("confirmPassword")} showLabel="Show confirm password" hideLabel="Hide confirm password" />
      {form.confirmPassword && form.confirmPassword === form.password && <Check size={16} strokeWidth={1.75} aria-label="Passwords match" className="text-success" />}
      {fieldError("confirmPassword")}
      <Alert text={error} />
      <div className="flex gap-2">
        <Button variant="secondary" onClick={wizard.back} disabled={loading}>Back</Button>
        <Button type="submit" className="flex-1" disabled={loading}>{loading ? "Processing..." : "Continue"}</Button>
      </div>
    </form>
  );
}

export function WorkspaceStep({ wizard }: { wizard: SignupWizard }) {
  const navigate = useNavigate();
  const { form, loading, error, recoveryHint, nameCheck } = wizard;
  const [choice, setChoice] = useState<"create" | "join" | null>(
    recoveryHint ? "join" : form.orgName || form.teamSize ? "create" : null,
  );
  const path = recoveryHint ? "join" : choice;
  const typed = form.email.trim().toLowerCase();
  return (
    <div className="space-y-4">
      <Heading title="Create or join a workspace" subtitle="Choose whether you want to start a new organization or get into one that already exists." />
      <div className="grid grid-cols-2 gap-2">
        {([
          ["create", "Create a new workspace", "Start your own organization and invite teammates after setup."],
          ["join", "Join an existing workspace", "Use your invite, request access, or sign in to a workspace you already belong to."],
        ] as const).map(([value, title, text]) => (
          <button key={value} type="button" aria-pressed={path === value} onClick={() => setChoice(value)} className={cn("rounded-md border p-3 text-left text-sm", path === value ? "border-accent bg-accent-soft" : "border-hair")}>
            <span className="block font-medium">{title}</span>
            <span className="block text-xs text-ink-muted">{text}</span>
          </button>
        ))}
      </div>
      {path === "join" && (
        <div className="space-y-3">
          <div>
            <h2 className="font-medium">Join an existing workspace</h2>
            <p className="text-sm text-ink-muted">Choose the path that matches how you were invited or how you want access granted.</p>
          </div>
          {recoveryHint && <p className="text-sm">{recoveryHint.message}</p>}
          <div className="space-y-2 rounded-md border border-hair p-3 text-sm">
            <p className="font-medium">I already have an invite</p>
            <p className="text-ink-muted">Recover the invitation email and continue into the correct workspace.</p>
            <ResendInvitationsTrigger label="Find my workspace invite" defaultEmail={typed} />
          </div>
          <div className="space-y-2 rounded-md border border-hair p-3 text-sm">
            <p className="font-medium">I need access from an admin</p>
            <p className="text-ink-muted">Request workspace access if you know the workspace exists but do not have an invite yet.</p>
            <RequestAccessTrigger label="Request workspace access" defaultEmail={typed} defaultWorkspace={recoveryHint?.identifier ?? form.orgName.trim()} />
          </div>
          <div className="space-y-2 rounded-md border border-hair p-3 text-sm">
            <p className="font-medium">I already have an account</p>
            <p className="text-ink-muted">Sign in if you already belong to a workspace and just need to get back into it.</p>
            <Button onClick={() => navigate(pathWithParams("/login", { email: typed }))}>Sign in instead</Button>
          </div>
        </div>
      )}
      {path === "create" && (
        <form onSubmit={submit(() => void wizard.submitWorkspace())} className="space-y-4">
          <WorkspaceFields orgName={form.orgName} teamSize={form.teamSize} check={nameCheck} onNameChange={(orgName) => wizard.update({ orgName })} onTeamSizeChange={(teamSize) => wizard.update({ teamSize })} />
          <Alert text={error} />
          <div className="flex gap-2">
            <Button variant="secondary" onClick={wizard.back} disabled={loading}>Back</Button>
            <Button type="submit" className="flex-1" disabled={loading || nameCheck.checking}>
              {loading ? "Processing..." : nameCheck.checking ? "Checking URL..." : "Create workspace"}
            </Button>
          </div>
        </form>
      )}
      {path !== "create" && <Alert text={error} />}
      {path === null && <Button variant="secondary" onClick={wizard.back}>Back</Button>}
    </div>
  );
}

const SURVEY: readonly { key: "primaryUseCase" | "roleInCompany" | "referralSource"; question: string; options: string[] }[] = [
  { key: "primaryUseCase", question: "What will you primarily use Corvane for?", options: ["Engineering", "Product", "Support", "Marketing", "HR", "Other"] },
  { key: "roleInCompany", question: "What's your role?", options: ["Developer", "Designer", "Manager", "Executive", "Other"] },
  { key: "referralSource", question: "How did you hear about Corvane?", options: ["Google", "Twitter/X", "Friend/Colleague", "Other"] },
];

export function SurveyStep({ wizard }: { wizard: SignupWizard }) {
  const { form, loading, error } = wizard;
  const answered = SURVEY.filter((q) => form[q.key]).length;
  return (
    <form onSubmit={submit(() => void wizard.createAccount())} className="space-y-4">
      <Heading title="Tell us about yourself" subtitle={<>Help us personalize your experience<span> (optional)</span></>} />
      {answered > 0 && <p className="text-xs text-ink-muted">{answered} of 3 answered</p>}
      {SURVEY.map((q) => (
        <fieldset key={q.key} className="space-y-2">
          <legend className="text-sm font-medium">{q.question}</legend>
          <div className="flex flex-wrap gap-2">
            {q.options.map((option) => (
              <button key={option} type="button" aria-pressed={form[q.key] === option} onClick={() => wizard.update({ [q.key]: option })} className={cn("rounded-full border px-3 py-1 text-sm", form[q.key] === option ? "border-accent bg-accent-soft" : "border-hair")}>
                {option}
              </button>
            ))}
          </div>
        </fieldset>
      ))}
      <Alert text={error} />
      <div className="flex gap-2">
        <Button variant="secondary" onClick={wizard.back} disabled={loading}>Back</Button>
        <Button type="submit" className="flex-1" disabled={loading}>{loading ? "Creating account..." : "Continue"}</Button>
      </div>
    </form>
  );
}
