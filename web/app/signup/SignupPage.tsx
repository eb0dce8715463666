import { Link, useSearchParams } from "react-router-dom";
import { pathWithParams } from "../../api/session/navigation";
import { Spinner } from "../ui/Spinner";
import { RequestAccessTrigger, ResendInvitationsTrigger } from "./DialogTriggers";
import { InviteTeamStep } from "./InviteTeamStep";
import { InvitationUnavailable, LoginToContinue, StepIndicatorView } from "./SignupScreens";
import { EmailStep, ProfileStep, SurveyStep, WorkspaceStep } from "./SignupSteps";
import { useSignupWizard } from "./useSignupWizard";

export function SignupPage() {
  const [params] = useSearchParams();
  const inviteToken = params.get("inviteToken") || null;
  const flowParam = params.get("flow");
  const wizard = useSignupWizard(inviteToken, flowParam);
  const email = wizard.form.email.trim().toLowerCase();

  let content;
  if (wizard.validating) {
    content = (
      <div className="flex items-center gap-2 text-sm text-ink-muted">
        <Spinner /> Checking invitation…
      </div>
    );
  } else if (wizard.loginRequired) {
    content = <LoginToContinue info={wizard.loginRequired} inviteToken={inviteToken} />;
  } else if (wizard.invalidInvite) {
    content = <InvitationUnavailable message={wizard.invalidInvite} replacement={wizard.replacement} flowParam={flowParam} email={email} />;
  } else {
    content = (
      <>
        <StepIndicatorView flow={wizard.flow} step={wizard.step} />
        {wizard.step === 1 && <EmailStep wizard={wizard} inviteToken={inviteToken} />}
        {wizard.step === 2 && <ProfileStep wizard={wizard} />}
        {wizard.step === 3 && <WorkspaceStep wizard={wizard} />}
        {wizard.step === 4 && <SurveyStep wizard={wizard} />}
        {wizard.step === 5 && (
          <InviteTeamStep
            busy={wizard.loading}
            error={wizard.error}
            results={wizard.inviteResults}
            onSend={(emails) => void wizard.sendTeamInvitations(emails)}
            onFinish={wizard.finishWizard}
          />
        )}
      </>
    );
  }

  return (
    <div className="flex min-h-full flex-col bg-surface text-ink">
      <main className="flex flex-1 items-center justify-center p-6">
        <div className="w-full max-w-[480px] space-y-6">
          {content}
          {wizard.step === 1 && !wizard.loginRequired && !wizard.invalidInvite && (
            <p className="text-center text-sm text-ink-muted">
              Already have an account? <Link to={pathWithParams("/login", { inviteToken, email })}>Sign in</Link>
            </p>
          )}
        </div>
      </main>
      {!inviteToken && (
        <footer className="flex flex-wrap items-center justify-center gap-3 border-t border-hair p-3 text-sm">
          <ResendInvitationsTrigger label="Find your workspace invite" variant="link" defaultEmail={email} />
          <RequestAccessTrigger label="Request workspace access" variant="link" defaultEmail={email} />
        </footer>
      )}
    </div>
  );
}
