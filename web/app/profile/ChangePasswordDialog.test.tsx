// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { ChangePasswordDialog } from "./ChangePasswordDialog";

afterEach(cleanup);

function fill(current: string, next: string, confirmation: string) {
  fireEvent.change(screen.getByLabelText("Current Password"), { target: { value: current } });
  fireEvent.change(screen.getByLabelText("New Password"), { target: { value: next } });
  fireEvent.change(screen.getByLabelText("Confirm New Password"), { target: { value: confirmation } });
}

const submitButton = () => screen.getByRole("button", { name: "Change Password" }) as HTMLButtonElement;

describe("change-password dialog", () => {
  it("enables the button at 6 matching characters, never at 5", () => {
    render(<ChangePasswordDialog onClose={() => {}} onChangePassword={() => Promise.resolve()} />);
    fill("old-secret", "12345", "12345");
    expect(submitButton().disabled).toBe(true);
    expect(screen.queryByText("Valid")).toBeNull();
    expect(screen.getByText("Match")).toBeTruthy();
    fill("old-secret", "123456", "123456");
    expect(submitButton().disabled).toBe(false);
    expect(screen.getByText("Valid")).toBeTruthy();
  });

  it("shows a failure in an alert, then the confirmation after a success", async () => {
    const change = vi
      .fn<(current: string, next: string) => Promise<void>>()
      .mockRejectedValueOnce(new Error("Current password is incorrect"))
      .mockResolvedValueOnce(undefined);
    const onClose = vi.fn();
    render(<ChangePasswordDialog onClose={onClose} onChangePassword={change} />);
    fill("wrong", "new-secret", "new-secret");
    fireEvent.click(submitButton());
    expect((await screen.findByRole("alert")).textContent).toBe("Current password is incorrect");
    fireEvent.click(submitButton());
    expect(await screen.findByText("Password Changed")).toBeTruthy();
    expect(screen.getByText("Your password has been successfully updated. A confirmation email has been sent.")).toBeTruthy();
    expect(change).toHaveBeenLastCalledWith("wrong", "new-secret");
    fireEvent.click(screen.getByRole("button", { name: "Done" }));
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
