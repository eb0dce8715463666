import { lazy, Suspense, useState } from "react";
import { useNavigate } from "react-router-dom";
import { Button } from "../ui/Button";

const ResendInvitationsDialog = lazy(async () => ({ default: (await import("../auth/ResendInvitationsDialog")).ResendInvitationsDialog }));
const RequestAccessDialog = lazy(async () => ({ default: (await import("./RequestAccessDialog")).RequestAccessDialog }));

type TriggerVariant = "link" | "secondary";

export function ResendInvitationsTrigger({ label, variant = "secondary", defaultEmail }: { label: string; variant?: TriggerVariant; defaultEmail: string }) {
  const [open, setOpen] = useState(false);
  const navigate = useNavigate();
  return (
    <>
      <Button variant={variant} onClick={() => setOpen(true)}>
        {label}
      </Button>
      {open && (
        <Suspense fallback={null}>
          <ResendInvitationsDialog open={open} onOpenChange={setOpen} defaultEmail={defaultEmail} onSignInWithEmail={(path) => navigate(path)} />
        </Suspense>
      )}
    </>
  );
}

export function RequestAccessTrigger({
  label,
  variant = "secondary",
  defaultEmail,
  defaultWorkspace = "",
}: {
  label: string;
  variant?: TriggerVariant;
  defaultEmail: string;
  defaultWorkspace?: string;
}) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <Button variant={variant} onClick={() => setOpen(true)}>
        {label}
      </Button>
      {open && (
        <Suspense fallback={null}>
          <RequestAccessDialog open={open} onOpenChange={setOpen} defaultEmail={defaultEmail} defaultWorkspace={defaultWorkspace} />
        </Suspense>
      )}
    </>
  );
}
