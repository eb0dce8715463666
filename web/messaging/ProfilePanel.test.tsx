// @vitest-environment jsdom
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { CorvaneApiError } from "../api/request";
import type { UserProfile } from "../api/users";
import { ProfilePanel } from "./ProfilePanel";
import { ProfilePanelStore, type ProfileLoader } from "./profilePanelStore";

function opened(loader: ProfileLoader, userId: string) {
  const store = new ProfilePanelStore(loader);
  store.open(userId);
  return store;
}

const NOW = Date.parse("2025-06-10T12:00:00Z");

const profile: UserProfile = {
  id: "u1",
  firstName: "Ada",
  lastName: "Lovelace",
  fullName: "Ada Lovelace",
  email: "ada@example.com",
  createdAt: "2024-03-05T12:00:00Z",
  timezone: "Mars/Olympus",
  lastSeenAt: NOW - 3 * 3_600_000,
  workspaceStatus: { statusText: "Heads down", statusEmoji: "🎧", pauseNotifications: true },
};

afterEach(cleanup);

describe("ProfilePanel", () => {
  it("shows a teammate's card, with the zone name and Unknown time for an invalid zone", async () => {
    render(<ProfilePanel store={opened(async () => profile, "u1")} currentUserId="me" now={() => NOW} />);
    expect(screen.getByLabelText("Loading profile")).toBeTruthy();
    expect(await screen.findByText("Ada Lovelace")).toBeTruthy();
    expect(screen.getByText("A closer look at who you are chatting with")).toBeTruthy();
    expect(screen.getByText("Teammate")).toBeTruthy();
    expect(screen.getByText("Active 3h ago")).toBeTruthy();
    expect(screen.getByText("Heads down")).toBeTruthy();
    expect(screen.getByText("Notifications paused while this status is active")).toBeTruthy();
    expect(screen.getByText("March 5, 2024")).toBeTruthy();
    expect(screen.getByText("Timezone").nextElementSibling?.textContent).toBe("Mars/Olympus");
    expect(screen.getByText("Local Time").nextElementSibling?.textContent).toBe("Unknown");
    expect(screen.queryByRole("button", { name: /^Message/ })).toBeNull();
  });

  it("offers Edit Profile on one's own card and closes with it", async () => {
    const onEditProfile = vi.fn();
    const own = { ...profile, id: "me", workspaceStatus: null };
    const store = opened(async () => own, "me");
    render(<ProfilePanel store={store} currentUserId="me" onEditProfile={onEditProfile} now={() => NOW} />);
    expect(await screen.findByText("Your profile in this workspace")).toBeTruthy();
    expect(screen.getByText("You")).toBeTruthy();
    expect(screen.getByText("No status set")).toBeTruthy();
    fireEvent.click(screen.getByRole("button", { name: "Edit Profile" }));
    expect(onEditProfile).toHaveBeenCalledOnce();
    expect(store.state.getState()).toEqual({ userId: null, loading: false, profile: null, error: null });
  });

  it("explains a failed load", async () => {
    const failing: ProfileLoader = async () => {
      throw new CorvaneApiError("nope", 500, null);
    };
    render(<ProfilePanel store={opened(failing, "u1")} currentUserId="me" />);
    expect((await screen.findByRole("alert")).textContent).toBe("Failed to fetch user info");
  });

  it("ends the session on a 401 instead of explaining it", async () => {
    const endSession = vi.fn();
    const store = new ProfilePanelStore(async () => {
      throw new CorvaneApiError("Invalid or expired token", 401, null);
    }, endSession);
    store.open("u1");
    await vi.waitFor(() => expect(endSession).toHaveBeenCalledOnce());
    expect(store.state.getState()).toEqual({ userId: null, loading: false, profile: null, error: null });
  });

  it("fetches again on every opening and drops an answer for a superseded opening", async () => {
    const answers: Array<(value: UserProfile) => void> = [];
    const loader = vi.fn<ProfileLoader>(() => new Promise<UserProfile>((resolve) => answers.push(resolve)));
    const store = new ProfilePanelStore(loader);
    store.open("u1");
    store.open("u2");
    answers[0]?.({ ...profile, fullName: "Stale" });
    answers[1]?.({ ...profile, id: "u2", fullName: "Grace Hopper" });
    await Promise.resolve();
    expect(store.state.getState().profile?.fullName).toBe("Grace Hopper");
    store.close();
    store.open("u2");
    expect(loader).toHaveBeenCalledTimes(3);
    expect(store.state.getState().profile).toBeNull();
  });

  it("asks for a selection when no user is chosen", () => {
    render(<ProfilePanel store={new ProfilePanelStore(async () => profile)} currentUserId="me" />);
    expect(screen.getByText("No user selected")).toBeTruthy();
    expect(screen.getByText("Click a name or avatar in chat to view profile details here.")).toBeTruthy();
  });
});
