import { describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../../api/request";
import type { CurrentUser } from "../../api/workspaceApi";
import { createAccountActions, SessionExpiredError, type AccountDeps } from "./accountActions";

function setup(overrides: Partial<AccountDeps> = {}) {
  const deps: AccountDeps = {
    token: () => "token-1",
    putProfile: vi.fn((_token: string, first: string, last: string) =>
      Promise.resolve<CurrentUser>({ id: "u1", first_name: first, last_name: last, email: "ada@demo.test" }),
    ),
    postPasswordChange: vi.fn(() => Promise.resolve()),
    setCurrentUser: vi.fn(),
    onSessionInvalid: vi.fn(),
    ...overrides,
  };
  return { deps, actions: createAccountActions(deps) };
}

describe("handleUpdateProfile", () => {
  it("replaces the frame's current user with the answer", async () => {
    const { deps, actions } = setup();
    await actions.handleUpdateProfile("Augusta", "King");
    expect(deps.putProfile).toHaveBeenCalledWith("token-1", "Augusta", "King");
    expect(deps.setCurrentUser).toHaveBeenCalledWith({ id: "u1", first_name: "Augusta", last_name: "King", email: "ada@demo.test" });
  });

  it.each<[string, Partial<AccountDeps>, string, boolean]>([
    ["no token", { token: () => null }, "Not authenticated", false],
    ["401", { putProfile: () => Promise.reject(new CorvaneApiError("Invalid or expired token", 401, null)) }, "Session expired", true],
    ["service text", { putProfile: () => Promise.reject(new CorvaneApiError("Last name is required", 400, null)) }, "Last name is required", false],
    ["no text", { putProfile: () => Promise.reject(new TypeError("")) }, "Failed to update profile", false],
  ])("%s", async (_name, overrides, text, endsSession) => {
    const { deps, actions } = setup(overrides);
    await expect(actions.handleUpdateProfile("A", "B")).rejects.toThrow(text);
    expect(deps.onSessionInvalid).toHaveBeenCalledTimes(endsSession ? 1 : 0);
    expect(deps.setCurrentUser).not.toHaveBeenCalled();
  });
});

describe("handleChangePassword", () => {
  it("keeps the session on a wrong current password and ends it on a 401", async () => {
    const wrong = setup({ postPasswordChange: () => Promise.reject(new CorvaneApiError("Current password is incorrect", 400, null)) });
    await expect(wrong.actions.handleChangePassword("x", "123456")).rejects.toThrow("Current password is incorrect");
    expect(wrong.deps.onSessionInvalid).not.toHaveBeenCalled();

    const expired = setup({ postPasswordChange: () => Promise.reject(new CorvaneApiError("Invalid or expired token", 401, null)) });
    await expect(expired.actions.handleChangePassword("x", "123456")).rejects.toBeInstanceOf(SessionExpiredError);
    expect(expired.deps.onSessionInvalid).toHaveBeenCalledTimes(1);
  });
});
