import { createStore, type StoreApi } from "zustand/vanilla";
import { isUnauthorized } from "../api/request";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { getStoredToken } from "../api/session/storage";
import { fetchUserProfile, type UserProfile } from "../api/users";
import { profileLoadError } from "./profileFormat";

export type ProfileLoader = (userId: string, signal: AbortSignal) => Promise<UserProfile>;

export interface ProfilePanelState {
  /** The person shown, or null while the panel is closed. */
  userId: string | null;
  loading: boolean;
  profile: UserProfile | null;
  error: string | null;
}

const defaultLoader: ProfileLoader = (userId, signal) => {
  const token = getStoredToken();
  if (!token) return Promise.reject(new Error("No auth token found"));
  return fetchUserProfile(token, userId, signal);
};

/** The profile panel's one profile: fetched on every opening, forgotten on closing. */
export class ProfilePanelStore {
  readonly state: StoreApi<ProfilePanelState> = createStore<ProfilePanelState>(() => ({
    userId: null,
    loading: false,
    profile: null,
    error: null,
  }));
  private inFlight: AbortController | null = null;

  constructor(
    private readonly load: ProfileLoader = defaultLoader,
    private readonly endSession: () => void = onSessionInvalid,
  ) {}

  open(userId: string): void {
    this.inFlight?.abort();
    const controller = new AbortController();
    this.inFlight = controller;
    this.state.setState({ userId, loading: true, profile: null, error: null });
    this.load(userId, controller.signal).then(
      (profile) => {
        if (this.inFlight === controller) this.state.setState({ loading: false, profile });
      },
      (error: unknown) => {
        if (this.inFlight !== controller) return;
        if (isUnauthorized(error)) {
          this.close();
          this.endSession();
          return;
        }
        this.state.setState({ loading: false, error: profileLoadError(error) });
      },
    );
  }

  close(): void {
    this.inFlight?.abort();
    this.inFlight = null;
    this.state.setState({ userId: null, loading: false, profile: null, error: null });
  }
}
