/**
 * Every workspace load remembers the key it started under and drops its
 * answer when the key has moved on: a late answer for an earlier token or
 * organization must never land in the current workspace.
 */
export function computeLoadKey(token: string | null, tokenOrgId: string | null, transitioning: boolean): string {
  const key = `${token || "anonymous"}:${tokenOrgId || "no-org"}`;
  return transitioning ? `transition:${key}` : key;
}

/** Holds the frame's current key; read by loaders when their answers arrive. */
export class LoadKeyHolder {
  private key: string;
  private alive = true;
  private opened = 0;

  constructor(initial: string) {
    this.key = initial;
  }

  get current(): string {
    return this.key;
  }

  set(key: string): void {
    this.key = key;
  }

  /** The page is gone: no answer is current any more. */
  close(): void {
    this.alive = false;
  }

  /** A page (again) shows the frame; loads begun under an earlier page stay stale. */
  open(): void {
    this.alive = true;
    this.opened += 1;
  }

  /** Counts the pages that opened the frame. */
  get mount(): number {
    return this.opened;
  }

  isCurrent(key: string): boolean {
    return this.alive && this.key === key;
  }
}
