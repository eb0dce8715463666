import { Link } from "react-router-dom";

/** A screen whose content lands with later work; it keeps the route reachable meanwhile. */
export function PlaceholderScreen({ title }: { title: string }) {
  return (
    <div className="flex min-h-full items-center justify-center bg-background-app p-6 text-ink">
      <div className="text-center">
        <h1 className="text-xl font-semibold">{title}</h1>
        <Link to="/login" className="mt-4 inline-block text-sm text-ink-muted underline-offset-4 hover:underline">
          Back to sign in
        </Link>
      </div>
    </div>
  );
}
