/**
 * The Profile dialog's state and operations, apart from React: edit mode, the
 * two name fields, their errors, the save and its messages.
 */
import { createStore, type StoreApi } from "zustand/vanilla";
import type { CurrentUser } from "../../api/workspaceApi";
import { nameErrors, type NameErrors } from "./profileRules";
import { SessionExpiredError } from "./accountActions";

export const PROFILE_SUCCESS_MS = 3000;
export const PROFILE_SAVED_TEXT = "Profile updated successfully!";

export interface ProfileEditorState {
  editing: boolean;
  firstName: string;
  lastName: string;
  fieldErrors: NameErrors;
  error: string | null;
  success: string | null;
  saving: boolean;
}

export interface ProfileEditorDeps {
  save(firstName: string, lastName: string): Promise<void>;
  setTimeout(run: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

function namesOf(user: CurrentUser | null): { firstName: string; lastName: string } {
  return { firstName: user?.first_name ?? "", lastName: user?.last_name ?? "" };
}

export class ProfileEditor {
  readonly state: StoreApi<ProfileEditorState>;
  private user: CurrentUser | null;
  private successTimer: unknown = null;
  private closed = false;

  constructor(user: CurrentUser | null, private readonly deps: ProfileEditorDeps) {
    this.user = user;
    this.state = createStore<ProfileEditorState>(() => ({
      editing: false,
      ...namesOf(user),
      fieldErrors: {},
      error: null,
      success: null,
      saving: false,
    }));
  }

  /** The fields follow the frame's user whenever it changes. */
  setUser(user: CurrentUser | null): void {
    if (user === this.user) return;
    this.user = user;
    this.state.setState({ ...namesOf(user), fieldErrors: {} });
  }

  startEditing(): void {
    this.state.setState({ editing: true });
  }

  cancel(): void {
    this.state.setState({ editing: false, ...namesOf(this.user), fieldErrors: {}, error: null, success: null });
  }

  setField(field: "firstName" | "lastName", value: string): void {
    const { fieldErrors } = this.state.getState();
    const rest = { ...fieldErrors };
    delete rest[field];
    this.state.setState({ [field]: value, fieldErrors: rest });
  }

  async save(): Promise<void> {
    const { firstName, lastName, saving } = this.state.getState();
    if (saving) return;
    this.clearSuccessTimer();
    const fieldErrors = nameErrors(firstName, lastName);
    this.state.setState({ error: null, success: null, fieldErrors });
    if (fieldErrors.firstName || fieldErrors.lastName) return;
    this.state.setState({ saving: true });
    try {
      await this.deps.save(firstName, lastName);
    } catch (error) {
      if (error instanceof SessionExpiredError) {
        this.state.setState({ saving: false });
        return;
      }
      const text = error instanceof Error && error.message ? error.message : "Failed to update profile";
      this.state.setState({ saving: false, error: text });
      return;
    }
    this.state.setState({ saving: false, editing: false, success: PROFILE_SAVED_TEXT });
    if (this.closed) return;
    this.successTimer = this.deps.setTimeout(() => {
      this.successTimer = null;
      this.state.setState({ success: null });
    }, PROFILE_SUCCESS_MS);
  }

  /** The dialog is showing (again: StrictMode closes and reopens it once). */
  open(): void {
    this.closed = false;
  }

  /** The dialog closed: no timer outlives it. */
  close(): void {
    this.closed = true;
    this.clearSuccessTimer();
  }

  private clearSuccessTimer(): void {
    if (this.successTimer !== null) this.deps.clearTimeout(this.successTimer);
    this.successTimer = null;
  }
}
