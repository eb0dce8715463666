import type { AppConnection } from "../api/appsClient";

// A connection finished on the return from a consent page races the view's
// first listing: a listing asked for before the finish answered may not hold
// it yet, and must neither hide it nor move the selection to an older one.

export interface RecentConnection {
  connection: AppConnection;
  /** How many listings had been asked for when the finish answered. */
  listingsBefore: number;
}

/**
 * The connections to show for the listing with this request number: listings
 * asked for after a finish answered are the whole truth; earlier ones keep the
 * finished connection in front when they lack it.
 */
export function listingWithRecent(listed: readonly AppConnection[], recent: readonly RecentConnection[], listingNumber: number): AppConnection[] {
  const missing = recent
    .filter((entry) => listingNumber <= entry.listingsBefore && !listed.some((c) => c.id === entry.connection.id))
    .map((entry) => entry.connection);
  return [...missing, ...listed];
}

/** Finished connections still worth keeping: those no later listing has answered for. */
export function recentStillPending(recent: readonly RecentConnection[], listingNumber: number): RecentConnection[] {
  return recent.filter((entry) => listingNumber <= entry.listingsBefore);
}

/** The chosen connection while it is still one of these, else the first. */
export function chosenOrFirst(own: readonly AppConnection[], chosenId: string | undefined): AppConnection | null {
  return own.find((c) => c.id === chosenId) ?? own[0] ?? null;
}
