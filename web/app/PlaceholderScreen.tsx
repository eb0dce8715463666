import type { ReactNode } from "react";
import { Link } from "react-router-dom";

/** A screen whose content lands with later work; it keeps the route reachable meanwhile. */
export function PlaceholderScreen({ title, children }: { title: string; children?: ReactNode }) {
  return (
    <div className="flex min-h-full items-center justify-center bg-background-app p-6 text-ink">
      <div className="text-center">
        <h1 className="text-xl font-semibold">{title}</h1>
        <div className="mt-4">
          {children ?? (
            <Link to="/login" className="text-sm text-ink-muted underline-offset-4 hover:underline">
              Back to sign in
            </Link>
          )}
        </div>
      </div>
    </div>
  );
}
