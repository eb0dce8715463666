import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";
import { PAYMENT_FOOTER } from "./billingFormat";
import { BillingScreen, Notice } from "./BillingScreen";
import { browserPageEnvironment, workspaceUrl } from "./checkout";
import { PlanCard } from "./PlanCard";
import { useForcedAccessCheck, usePlanCatalogue } from "./useBilling";

const reload = () => window.location.reload();
// Loading the workspace runs the access check afresh: a finished setup lets
// the member in, an unfinished one leads straight back here.
const enterWhenReady = () => {
  const env = browserPageEnvironment();
  env.assign(workspaceUrl(env.origin));
};

function PlanList() {
  const [catalogue, state] = usePlanCatalogue();
  if (state.plansLoading) {
    return (
      <div className="flex justify-center py-16" role="status" aria-label="Loading plans">
        <Spinner className="size-6" />
      </div>
    );
  }
  if (state.plansError) {
    return (
      <Notice title={state.plansError}>
        <Button onClick={reload}>Try Again</Button>
      </Notice>
    );
  }
  return (
    <>
      <header className="text-center">
        <h1 className="text-3xl font-bold">Choose your plan</h1>
        <p className="mx-auto mt-3 max-w-xl text-ink-muted">
          Start free and scale as your team grows. All plans include core features. You can upgrade or downgrade anytime.
        </p>
      </header>
      {state.checkoutError && (
        <p role="alert" className="mx-auto mt-6 max-w-xl rounded-md bg-danger-soft px-4 py-2 text-center text-sm text-danger">
          {state.checkoutError}
        </p>
      )}
      <div className="mt-10 grid gap-6 md:grid-cols-3">
        {state.plans.map((plan) => (
          <PlanCard
            key={plan.id}
            plan={plan}
            processing={state.checkoutStarting && state.chosenPlanId === plan.id}
            selected={state.chosenPlanId === plan.id}
            disabled={state.checkoutStarting}
            onChoose={(planId) => void catalogue.choosePlan(planId)}
          />
        ))}
      </div>
      <footer className="mt-10 space-y-1 text-center text-sm text-ink-muted">
        <p>{PAYMENT_FOOTER}</p>
        <p>All prices in USD. Billed monthly.</p>
      </footer>
    </>
  );
}

export function SelectPlanPage() {
  const access = useForcedAccessCheck();
  if (access === null) {
    return (
      <BillingScreen>
        <Notice title="Preparing workspace billing">
          <p>Checking whether this workspace still needs a plan before it can be used.</p>
          <div className="flex justify-center">
            <Spinner className="size-5" />
          </div>
        </Notice>
      </BillingScreen>
    );
  }
  if (access.requiresPlanSelection && !access.allowed) {
    return (
      <BillingScreen>
        <Notice title="Workspace setup is still incomplete">
          <p>An organization owner or admin needs to choose a plan before this workspace can be opened.</p>
          <p>Once they finish setup, reload this page and you will be let into the workspace automatically.</p>
          <Button onClick={enterWhenReady}>Refresh</Button>
        </Notice>
      </BillingScreen>
    );
  }
  if (access.unavailable) {
    return (
      <BillingScreen>
        <Notice title="Billing status is temporarily unavailable">
          <p>Corvane could not confirm this workspace&apos;s billing state right now. This usually clears up if you retry in a few seconds.</p>
          <Button onClick={reload}>Try Again</Button>
        </Notice>
      </BillingScreen>
    );
  }
  return (
    <BillingScreen wide>
      <PlanList />
    </BillingScreen>
  );
}
