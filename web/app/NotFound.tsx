export function NotFound() {
  return (
    <div className="flex min-h-full items-center justify-center bg-background-app p-6 text-ink">
      <p className="text-sm text-ink-muted">Page not found</p>
    </div>
  );
}
