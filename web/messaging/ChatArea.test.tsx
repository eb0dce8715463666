// @vitest-environment jsdom
import type { TiptapEditorHTMLElement } from "@tiptap/core";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { WireMessage } from "../api/chat/messages";
import { CorvaneApiError } from "../api/request";
import { ChatArea } from "./ChatArea";
import type { SendDependencies } from "./sendFlow";
import { bootstrapAnswer, createTestStore, deferred } from "./testApi";
import { wire } from "./testMessages";

// Authors are looked up by id; u1 is Ada, everyone else unknown.
vi.mock("./render/userCacheInstance", async () => {
  const { UserCache } = await import("./render/userCache");
  return {
    userCache: new UserCache(
      async (userId) => {
        if (userId !== "u1") throw new Error("Failed to fetch user");
        return { id: "u1", firstName: "Ada", lastName: "Lovelace", fullName: "Ada Lovelace", email: null };
      },
      { error: () => {} },
    ),
  };
});

const CHANNEL = { id: "c1", name: "general", description: "  Company-wide news  " };
const T0 = Date.parse("2025-06-10T09:00:00Z");

afterEach(() => {
  cleanup();
  vi.restoreAllMocks();
});

async function renderChannel(messages: WireMessage[], onChannelUnavailable = vi.fn(), loadProfile = vi.fn(async (userId: string) => ({
  id: userId,
  firstName: "Ada",
  lastName: "Lovelace",
  fullName: "Ada Lovelace",
  email: "ada@example.com",
  createdAt: null,
  timezone: null,
  lastSeenAt: null,
  workspaceStatus: null,
}))) {
  const harness = createTestStore();
  harness.api.fetchChannelBootstrap.mockResolvedValueOnce(bootstrapAnswer(messages));
  const answer = deferred<WireMessage>();
  const sendDependencies: SendDependencies = {
    api: { addMessage: vi.fn(() => answer.promise) },
    getToken: () => "tok",
    alert: vi.fn(),
    randomId: () => "r1",
    now: () => T0 + 60_000,
  };
  const members = [{ id: "u1", first_name: "Ada", last_name: "Lovelace" }];
  render(
    <ChatArea
      channel={CHANNEL}
      currentUserId="me"
      members={members}
      store={harness.store}
      sendDependencies={sendDependencies}
      onChannelUnavailable={onChannelUnavailable}
      loadProfile={loadProfile}
    />,
  );
  expect(screen.getByLabelText("Loading messages")).toBeTruthy();
  await act(() => harness.store.bootstrap("c1", "tok", "me"));
  return { ...harness, sendDependencies, answer, loadProfile };
}

describe("ChatArea", () => {
  it("introduces the channel and draws sanitised messages with grouped headers", async () => {
    await renderChannel([
      wire(1, { user_id: "u1", timestamp: T0, text: '<p onclick="steal()">hello <strong>all</strong><script>alert(1)</script></p>' }),
      wire(2, { user_id: "u1", timestamp: T0 + 1000, text: "<p>second</p>" }),
      wire(3, { user_id: "me", timestamp: T0 + 2000, text: "<p>mine</p>" }),
    ]);
    expect(screen.getByRole("heading", { name: "#general" })).toBeTruthy();
    expect(screen.getByText("This is the very beginning of the #general channel. Company-wide news")).toBeTruthy();
    const first = document.getElementById("message-1") as HTMLElement;
    expect(first.innerHTML).not.toContain("script");
    expect(first.innerHTML).not.toContain("onclick");
    expect(within(first).getByText("all").tagName).toBe("STRONG");
    expect(await within(first).findByRole("button", { name: "Ada Lovelace" })).toBeTruthy();
    expect(within(document.getElementById("message-2") as HTMLElement).queryByRole("button", { name: "Ada Lovelace" })).toBeNull();
    expect(within(document.getElementById("message-3") as HTMLElement).getByRole("button", { name: "You" })).toBeTruthy();
  });

  it("opens a person's profile beside the list from their name, and not for bots", async () => {
    const { loadProfile } = await renderChannel([
      wire(1, { user_id: "u1", timestamp: T0 }),
      wire(2, { user_id: "", is_bot: true, bot_name: "GitHub", timestamp: T0 + 1000 }),
    ]);
    const bot = document.getElementById("message-2") as HTMLElement;
    expect(within(bot).getByText("GitHub")).toBeTruthy();
    expect(within(bot).queryByRole("button", { name: /GitHub/ })).toBeNull();
    fireEvent.click(await screen.findByRole("button", { name: "Ada Lovelace" }));
    const panel = await screen.findByRole("complementary", { name: "Profile" });
    expect(await within(panel).findByText("ada@example.com", { selector: "p" })).toBeTruthy();
    expect(loadProfile).toHaveBeenCalledWith("u1", expect.any(AbortSignal));
    fireEvent.click(within(panel).getByRole("button", { name: "Close panel" }));
    expect(screen.queryByRole("complementary", { name: "Profile" })).toBeNull();
  });

  it("folds call notices into one card", async () => {
    await renderChannel([
      wire(1, { timestamp: T0, text: "<p>Started a video call</p>" }),
      wire(2, { timestamp: T0 + 240_000, text: "<p>Call ended</p>" }),
    ]);
    expect(screen.getByText("Video call")).toBeTruthy();
    expect(screen.getByText("Started · Ended · 4m 0s")).toBeTruthy();
    expect(document.getElementById("message-2")).toBeNull();
  });

  it("sends from the composer at once and offers Retry when the send fails", async () => {
    const { sendDependencies, answer, store } = await renderChannel([]);
    vi.spyOn(console, "error").mockImplementation(() => {});
    // The editor loads in its own chunk; until then a disabled placeholder holds its place.
    const field = await waitFor(() => {
      const editor = screen.getByRole("textbox", { name: "Message #general" }) as TiptapEditorHTMLElement;
      if (!editor.editor) throw new Error("the editor has not loaded yet");
      return editor;
    }, { timeout: 15_000 });
    act(() => void field.editor?.commands.setContent("<p>a &lt; b</p><p>second line</p>", { emitUpdate: true }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Send" })));
    expect(sendDependencies.api.addMessage).toHaveBeenCalledWith({ token: "tok", channelId: "c1", text: "<p>a &lt; b</p><p>second line</p>" });
    expect(field.editor?.getHTML()).toBe("<p></p>");
    expect(document.getElementById("message-temp-r1")?.textContent).toContain("a < b");
    await act(async () => {
      answer.reject(new Error("Service unavailable"));
      await answer.promise.catch(() => {});
    });
    expect(screen.getByText("(failed to send)").getAttribute("title")).toBe("Service unavailable");
    fireEvent.click(screen.getByRole("button", { name: "Retry" }));
    expect(store.snapshot.messages.get("temp-r1")?._optimistic).toBe(true);
  });

  it("shows a first-load failure and reports a channel that is gone", async () => {
    const harness = createTestStore();
    harness.api.fetchChannelBootstrap.mockRejectedValueOnce(new CorvaneApiError("Channel not found", 404, null));
    const onChannelUnavailable = vi.fn();
    render(<ChatArea channel={CHANNEL} currentUserId="me" store={harness.store} onChannelUnavailable={onChannelUnavailable} />);
    await act(() => harness.store.bootstrap("c1", "tok", "me"));
    expect(screen.getByRole("alert").textContent).toBe("Error: Channel not found");
    expect(onChannelUnavailable).toHaveBeenCalledExactlyOnceWith("c1");
  });
});
