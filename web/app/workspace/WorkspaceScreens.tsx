import type { ReactNode } from "react";
import { TriangleAlert, MessageSquare } from "lucide-react";
import { Button } from "../ui/Button";
import { Spinner } from "../ui/Spinner";

function Centered({ children }: { children: ReactNode }) {
  return <div className="flex h-full items-center justify-center p-8 text-center">{children}</div>;
}

export function WorkspaceLoadError({ message, retrying, onRetry, onGoHome }: { message: string; retrying: boolean; onRetry(): void; onGoHome(): void }) {
  return (
    <Centered>
      <div className="max-w-sm">
        <TriangleAlert className="mx-auto size-8 text-danger" strokeWidth={1.75} />
        <h2 className="mt-4 text-lg font-semibold text-ink">Workspace failed to load</h2>
        <p className="mt-1 text-sm text-ink-muted">{message}</p>
        <div className="mt-6 flex justify-center gap-2">
          <Button onClick={onRetry} disabled={retrying}>
            {retrying && <Spinner />}
            {retrying ? "Retrying..." : "Try Again"}
          </Button>
          <Button variant="secondary" onClick={onGoHome}>
            Go Home
          </Button>
        </div>
      </div>
    </Centered>
  );
}

/** A load failure that leaves the workspace usable: a line above the content, with a retry. */
export function LoadErrorNotice({ message, retrying, onRetry }: { message: string; retrying: boolean; onRetry(): void }) {
  return (
    <div role="alert" className="flex items-center gap-3 border-b border-hair bg-danger-soft px-5 py-2 text-sm text-danger">
      <TriangleAlert className="size-4 shrink-0" strokeWidth={1.75} />
      <span className="min-w-0 flex-1 truncate">{message}</span>
      <Button variant="secondary" onClick={onRetry} disabled={retrying}>
        {retrying && <Spinner />}
        {retrying ? "Retrying..." : "Try Again"}
      </Button>
    </div>
  );
}

export function ChannelUnavailable({ onGoHome }: { onGoHome(): void }) {
  return (
    <Centered>
      <div className="max-w-sm">
        <h2 className="text-lg font-semibold text-ink">This channel is unavailable</h2>
        <p className="mt-1 text-sm text-ink-muted">It may have been deleted or you may have lost access. Pick another channel from the sidebar.</p>
        <Button variant="secondary" className="mt-6" onClick={onGoHome}>
          Go Home
        </Button>
      </div>
    </Centered>
  );
}

export function WelcomeScreen() {
  return (
    <Centered>
      <div>
        <MessageSquare className="mx-auto size-8 text-ink-subtle" strokeWidth={1.75} />
        <h2 className="mt-4 text-lg font-semibold text-ink">Welcome to Corvane</h2>
        <p className="mt-1 text-sm text-ink-muted">Select a channel to start chatting</p>
      </div>
    </Centered>
  );
}

/** Stands in for a view whose screen arrives with later work. */
export function ViewPlaceholder({ title }: { title: string }) {
  return (
    <div className="flex h-full flex-col">
      <header className="flex h-14 items-center border-b border-hair px-6">
        <h2 className="text-base font-semibold text-ink">{title}</h2>
      </header>
    </div>
  );
}
