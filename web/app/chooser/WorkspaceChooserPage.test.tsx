// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { setSessionNavigator } from "../../api/session/navigation";
import { makeToken } from "../../test/tokens";
import { WorkspaceChooserPage } from "./WorkspaceChooserPage";

const navigate = vi.fn();
const token = makeToken({ sub: "u-1" });
const orgToken = makeToken({ sub: "u-1", orgId: "org-a" });

type Route = (path: string, init?: RequestInit) => Response | Promise<Response>;
function serve(route: Route) {
  const fetchMock = vi.fn(async (input: RequestInfo | URL, init?: RequestInit) => route(new URL(String(input)).pathname, init));
  vi.stubGlobal("fetch", fetchMock);
  return fetchMock;
}

const orgs = (list: unknown[], repair: unknown[] = []) => Response.json({ orgs: list, repairNeededOrganizations: repair });

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem("token", token);
  navigate.mockReset();
  setSessionNavigator(navigate);
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("workspace chooser", () => {
  it("shows the empty state and the singular repair line", async () => {
    serve(() => orgs([], [{ id: "r", name: "Beta", role: "owner" }]));
    render(<WorkspaceChooserPage />);
    expect(await screen.findByText("No active workspaces yet")).toBeTruthy();
    expect(screen.getByText("Beta is still being prepared.")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "View" }));
    expect(navigate).toHaveBeenCalledWith("/onboarding/no-org", undefined);
  });

  it("opens one workspace at a time and follows the destination", async () => {
    let finishSwitch: (response: Response) => void = () => {};
    const fetchMock = serve((path) => {
      if (path.endsWith("/user/orgs"))
        return orgs([
          { id: "org-a", name: "acme corp", role: "owner" },
          { id: "org-b", name: "Zeta", role: "member" },
        ]);
      if (path.endsWith("/auth/switch-org")) return new Promise<Response>((resolve) => (finishSwitch = resolve));
      return Response.json({ allowed: true, requiresPlanSelection: false });
    });
    render(<WorkspaceChooserPage />);
    fireEvent.click(await screen.findByRole("button", { name: /AC\s*acme corp\s*Owner/ }));
    expect(await screen.findByText("Opening acme corp...")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Create new workspace" })).toHaveProperty("disabled", true);
    fireEvent.click(screen.getByRole("button", { name: /ZE\s*Zeta\s*Member/ }));
    expect(fetchMock.mock.calls.filter(([url]) => String(url).endsWith("/auth/switch-org"))).toHaveLength(1);
    finishSwitch(Response.json({ token: orgToken, orgId: "org-a" }));
    await waitFor(() => expect(navigate).toHaveBeenCalledWith("/", { replace: true }));
    expect(localStorage.getItem("token")).toBe(orgToken);
    expect(localStorage.getItem("orgId")).toBe("org-a");
  });

  it.each<[string, Route, string]>([
    ["the service's text", () => Response.json({ error: "Workspace suspended" }, { status: 400 }), "Workspace suspended"],
    ["the fallback for an answer without a token", () => Response.json({ orgId: "org-a" }), "Corvane could not open that workspace. Please try again."],
  ])("shows %s when opening fails", async (_name, switchAnswer, message) => {
    serve((path, init) => (path.endsWith("/user/orgs") ? orgs([{ id: "org-a", name: "Acme", role: "admin" }]) : switchAnswer(path, init)));
    render(<WorkspaceChooserPage />);
    fireEvent.click(await screen.findByRole("button", { name: /Acme\s*Admin/ }));
    expect((await screen.findByRole("alert")).textContent).toBe(message);
    expect(localStorage.getItem("token")).toBe(token);
  });

  it("signs out locally when the list answers 403", async () => {
    serve(() => new Response("", { status: 403 }));
    render(<WorkspaceChooserPage />);
    await waitFor(() => expect(navigate).toHaveBeenCalledWith("/login", { replace: true }));
    expect(localStorage.getItem("token")).toBeNull();
  });
});
