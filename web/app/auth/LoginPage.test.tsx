// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { MemoryRouter } from "react-router-dom";
import { setSessionNavigator } from "../../api/session/navigation";
import { LoginPage } from "./LoginPage";

const navigate = vi.fn();

function renderLogin() {
  render(
    <MemoryRouter initialEntries={["/login?email=ada%40demo.test"]}>
      <LoginPage />
    </MemoryRouter>,
  );
}

function submitWith(password: string) {
  fireEvent.change(screen.getByLabelText("Password"), { target: { value: password } });
  fireEvent.click(screen.getByRole("button", { name: "Sign in" }));
}

beforeEach(() => {
  localStorage.clear();
  navigate.mockReset();
  setSessionNavigator(navigate);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("sign-in screen", () => {
  it("signs in with the typed email, stores the session and opens the chooser", async () => {
    const fetchMock = vi.fn(async (_url: string, _init?: RequestInit) => Response.json({ token: "tok", userId: 7, orgId: null }));
    vi.stubGlobal("fetch", fetchMock);
    renderLogin();
    expect(screen.getByLabelText("Email address")).toHaveProperty("value", "ada@demo.test");
    submitWith("corvane-demo");
    await waitFor(() => expect(navigate).toHaveBeenCalledWith("/select-workspace", { replace: true }));
    expect(String(fetchMock.mock.calls[0]?.[0])).toMatch(/\/auth\/login$/);
    expect(JSON.parse(String(fetchMock.mock.calls[0]?.[1]?.body))).toEqual({
      email: "ada@demo.test",
      password: "corvane-demo",
      explicitWorkspaceSelection: true,
    });
    expect(localStorage.getItem("token")).toBe("tok");
    expect(localStorage.getItem("userId")).toBe("7");
  });

  it("offers the reset help only for invalid credentials", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => Response.json({ error: "Invalid credentials" }, { status: 401 })));
    renderLogin();
    submitWith("wrong");
    expect((await screen.findByRole("alert")).textContent).toContain("Invalid credentials");
    expect(screen.getByText("Check the password, then reset it if you are not sure.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Reset password" }));
    expect(navigate).toHaveBeenCalledWith("/forgot-password", undefined);
    expect(screen.getByRole("button", { name: "Re-send workspace invitations" })).toBeTruthy();
  });

  it("shows other failures without the help, and the fallback for an empty answer", async () => {
    vi.stubGlobal("fetch", vi.fn(async () => new Response("", { status: 500 })));
    renderLogin();
    submitWith("x");
    expect((await screen.findByRole("alert")).textContent).toBe("Login failed");
    expect(screen.queryByRole("button", { name: "Reset password" })).toBeNull();
  });

  it("marks fields valid only after they were left, and toggles the password", () => {
    renderLogin();
    expect(screen.queryByText("Valid")).toBeNull();
    fireEvent.blur(screen.getByLabelText("Email address"));
    expect(screen.getAllByText("Valid")).toHaveLength(1);
    const password = screen.getByLabelText("Password");
    fireEvent.change(password, { target: { value: "12345" } });
    fireEvent.blur(password);
    expect(screen.getAllByText("Valid")).toHaveLength(1);
    fireEvent.change(password, { target: { value: "123456" } });
    expect(screen.getAllByText("Valid")).toHaveLength(2);
    fireEvent.click(screen.getByRole("button", { name: "Show password" }));
    expect(password.getAttribute("type")).toBe("text");
    expect(screen.getByRole("button", { name: "Hide password" })).toBeTruthy();
  });

  it("passes the typed email to password reset, trimmed and lower-cased", () => {
    renderLogin();
    fireEvent.change(screen.getByLabelText("Email address"), { target: { value: "  Ada@Demo.TEST " } });
    fireEvent.click(screen.getByRole("button", { name: "Forgot password?" }));
    expect(navigate).toHaveBeenCalledWith("/forgot-password?email=ada%40demo.test", undefined);
  });
});
