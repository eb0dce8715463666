import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ProfileEditor, PROFILE_SAVED_TEXT } from "./profileEditor";
import { SessionExpiredError } from "./accountActions";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

const ada = { id: "u1", first_name: "Ada", last_name: "Lovelace", email: "ada@demo.test" };

function setup(save: (first: string, last: string) => Promise<void> = () => Promise.resolve()) {
  const spy = vi.fn(save);
  const editor = new ProfileEditor(ada, {
    save: spy,
    setTimeout: (run, ms) => setTimeout(run, ms),
    clearTimeout: (handle) => clearTimeout(handle as ReturnType<typeof setTimeout>),
  });
  return { editor, save: spy, state: () => editor.state.getState() };
}

describe("profile editor", () => {
  it("saves the names as typed and removes the success text 3000 ms later", async () => {
    const { editor, save, state } = setup();
    editor.startEditing();
    editor.setField("firstName", " Augusta ");
    await editor.save();
    expect(save).toHaveBeenCalledWith(" Augusta ", "Lovelace");
    expect(state()).toMatchObject({ editing: false, saving: false, success: PROFILE_SAVED_TEXT, error: null });
    vi.advanceTimersByTime(2999);
    expect(state().success).toBe(PROFILE_SAVED_TEXT);
    vi.advanceTimersByTime(1);
    expect(state().success).toBeNull();
  });

  it("shows field errors and does not save", async () => {
    const { editor, save, state } = setup();
    editor.startEditing();
    editor.setField("firstName", "  ");
    editor.setField("lastName", "");
    await editor.save();
    expect(save).not.toHaveBeenCalled();
    expect(state().fieldErrors).toEqual({ firstName: "First name cannot be empty", lastName: "Last name is required" });
    editor.setField("lastName", "L");
    expect(state().fieldErrors).toEqual({ firstName: "First name cannot be empty" });
  });

  it("keeps edit mode with the failure text; Cancel restores the names and clears the messages", async () => {
    const { editor, state } = setup(() => Promise.reject(new Error("First name must be 100 characters or fewer")));
    editor.startEditing();
    editor.setField("firstName", "Typed");
    await editor.save();
    expect(state()).toMatchObject({ editing: true, error: "First name must be 100 characters or fewer", firstName: "Typed" });
    editor.cancel();
    expect(state()).toMatchObject({ editing: false, error: null, success: null, firstName: "Ada", lastName: "Lovelace" });
  });

  it("shows nothing when the session ended", async () => {
    const { editor, state } = setup(() => Promise.reject(new SessionExpiredError()));
    editor.startEditing();
    await editor.save();
    expect(state()).toMatchObject({ saving: false, error: null, success: null });
  });

  it("refills the names when the user changes", () => {
    const { editor, state } = setup();
    editor.setUser({ ...ada, first_name: "Augusta", last_name: "King" });
    expect(state()).toMatchObject({ firstName: "Augusta", lastName: "King" });
  });

  it("leaves no timer behind when the dialog closes", async () => {
    const { editor } = setup();
    editor.startEditing();
    await editor.save();
    expect(vi.getTimerCount()).toBe(1);
    editor.close();
    expect(vi.getTimerCount()).toBe(0);
  });
});
