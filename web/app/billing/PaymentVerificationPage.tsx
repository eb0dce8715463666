import { useStore } from "zustand";
import { useNavigate } from "react-router-dom";
import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";
import { BillingScreen, Notice } from "./BillingScreen";
import { browserPageEnvironment, workspaceUrl } from "./checkout";
import { MAX_ATTEMPTS } from "./paymentPoller";
import { usePaymentPoller } from "./useBilling";

const FAILURE_REASONS = [
  "Insufficient funds in the account",
  "Card was declined by the bank",
  "Card has expired",
  "Incorrect card details",
  "Transaction limit exceeded",
];

// A full load, so the workspace starts with a fresh access check.
const openWorkspace = () => {
  const env = browserPageEnvironment();
  env.assign(workspaceUrl(env.origin));
};

export function PaymentVerificationPage() {
  const poller = usePaymentPoller();
  const state = useStore(poller.store);
  const navigate = useNavigate();
  const choosePlan = () => void navigate("/select-plan");

  switch (state.phase) {
    case "verifying":
      return (
        <BillingScreen>
          <Notice title="Verifying your payment...">
            <div className="flex justify-center">
              <Spinner className="size-6" />
            </div>
            <p>Please wait while we confirm your payment. This may take up to a minute.</p>
            <p className="text-xs text-ink-subtle">
              Attempt {state.attempts + 1} of {MAX_ATTEMPTS}
            </p>
          </Notice>
        </BillingScreen>
      );
    case "success":
      return (
        <BillingScreen>
          <Notice title="Payment Successful!">
            <p>Your subscription has been activated. You now have access to all the features of your plan.</p>
            <Button onClick={openWorkspace}>Continue to App</Button>
          </Notice>
        </BillingScreen>
      );
    case "failed":
    case "cancelled":
      return (
        <BillingScreen>
          <Notice title="Payment Failed">
            <p>We couldn&apos;t process your payment. Please try again or use a different payment method.</p>
            {state.phase === "cancelled" && <p className="font-medium text-ink">Payment was cancelled.</p>}
            <div className="text-left">
              <p className="font-medium text-ink">Common reasons for payment failure:</p>
              <ul className="mt-2 list-disc space-y-1 pl-5">
                {FAILURE_REASONS.map((reason) => (
                  <li key={reason}>{reason}</li>
                ))}
              </ul>
            </div>
            <div className="flex justify-center gap-3">
              <Button onClick={choosePlan}>Try Again</Button>
              <Button variant="secondary" onClick={choosePlan}>
                Choose Different Plan
              </Button>
            </div>
          </Notice>
        </BillingScreen>
      );
    case "timeout":
      return (
        <BillingScreen>
          <Notice title="Still waiting on payment confirmation">
            <p>
              Your payment may still be processing. Check again now, or return to plan selection if you need to try a different payment
              method.
            </p>
            <p className="text-xs text-ink-subtle">
              If you completed checkout successfully, billing confirmation can take a little longer than expected.
            </p>
            <div className="flex justify-center gap-3">
              <Button disabled={state.checking} onClick={() => poller.checkAgain()}>
                {state.checking ? "Checking Again..." : "Check Again"}
              </Button>
              <Button variant="secondary" disabled={state.checking} onClick={choosePlan}>
                Choose Different Plan
              </Button>
            </div>
          </Notice>
        </BillingScreen>
      );
  }
}
