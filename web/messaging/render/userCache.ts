import type { UserProfile } from "../../api/users";

export type UserSummary = Pick<UserProfile, "id" | "firstName" | "lastName" | "fullName" | "email">;

/**
 * Author summaries for the life of the interface, fetched once per user however many
 * items ask at the same time. A failed fetch is not kept, so a later item tries again.
 */
export class UserCache {
  private readonly users = new Map<string, UserSummary>();
  private readonly inFlight = new Map<string, Promise<void>>();
  private readonly listeners = new Set<() => void>();

  constructor(
    private readonly fetchUser: (userId: string) => Promise<UserSummary>,
    private readonly log: Pick<Console, "error"> = console,
  ) {}

  get(userId: string): UserSummary | undefined {
    return this.users.get(userId);
  }

  /** Starts a fetch unless the user is known or already being fetched. */
  request(userId: string): Promise<void> {
    if (!userId || this.users.has(userId)) return Promise.resolve();
    const running = this.inFlight.get(userId);
    if (running) return running;
    const fetching = this.fetchUser(userId)
      .then(
        (user) => {
          this.users.set(userId, user);
          for (const listener of this.listeners) listener();
        },
        (error: unknown) => this.log.error("[useUserCache] Failed to fetch user:", userId.slice(0, 8), error),
      )
      .finally(() => this.inFlight.delete(userId));
    this.inFlight.set(userId, fetching);
    return fetching;
  }

  subscribe = (listener: () => void): (() => void) => {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  };
}
