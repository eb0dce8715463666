// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { SearchPage } from "../api/chat/search";
import { PaletteDialog } from "./PaletteDialog";
import { PaletteStore } from "./paletteStore";
import { switcherItems } from "./switcher";
import { paletteChannels, paletteMembers, searchResult } from "./testFixtures";

afterEach(cleanup);

const items = switcherItems({ channels: paletteChannels, members: paletteMembers, currentUserId: "u-ada" });

function setUp(answer: SearchPage = { results: [], nextCursor: null }) {
  const searchWorkspace = vi.fn(async () => answer);
  const store = new PaletteStore({ api: { searchWorkspace }, getToken: () => "tok", onSessionInvalid: () => {} });
  const actions = {
    selectChannel: vi.fn(),
    navigateToChannel: vi.fn(),
    showView: vi.fn(),
    showApps: vi.fn(),
    startDirectMessage: vi.fn(),
    openThread: vi.fn(),
    openPost: vi.fn(),
  };
  const onClose = vi.fn();
  render(<PaletteDialog store={store} items={items} directNames={new Map([["c-dm-grace", "Grace Hopper"]])} actions={actions} onClose={onClose} />);
  const field = screen.getByRole("combobox", { name: "Search" });
  const press = (key: string) => fireEvent.keyDown(field, { key });
  const type = (text: string) => fireEvent.change(field, { target: { value: text } });
  const activeText = () => screen.getAllByRole("option").find((option) => option.getAttribute("aria-selected") === "true")?.textContent;
  return { store, actions, onClose, field, press, type, activeText, searchWorkspace };
}

describe("the command palette's keys", () => {
  it("opens with the recent conversations; arrows move through them and wrap", () => {
    const { press, activeText, field } = setUp();
    expect(document.activeElement).toBe(field);
    expect(screen.getByRole("listbox", { name: "Recent conversations" })).toBeTruthy();
    expect(screen.getAllByRole("option").map((option) => option.textContent)).toEqual(["engineering", "Grace Hoppergrace@demo.test", "random", "general", "history", "design"]);
    expect(activeText()).toBe("engineering");
    press("ArrowDown");
    expect(activeText()).toContain("Grace Hopper");
    press("ArrowUp");
    press("ArrowUp");
    expect(activeText()).toBe("design");
    press("ArrowDown");
    expect(activeText()).toBe("engineering");
  });

  it("Enter opens the highlighted match and closes the palette", () => {
    const { type, press, actions, onClose } = setUp();
    type("rand");
    expect(screen.getAllByRole("option").at(-1)?.textContent).toBe("Search messages for rand");
    press("Enter");
    expect(actions.selectChannel).toHaveBeenCalledWith("c-random");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("Enter on a person starts the conversation; on a view shows it", () => {
    const first = setUp();
    first.type("linus");
    first.press("Enter");
    expect(first.actions.startDirectMessage).toHaveBeenCalledWith("u-linus");
    cleanup();
    const second = setUp();
    second.type("apps");
    second.press("Enter");
    expect(second.actions.showApps).toHaveBeenCalledTimes(1);
  });

  it("Enter on the search entry lists the results, and Enter on one opens it at its message", async () => {
    const answer = {
      results: [
        searchResult("m-1", { snippet: "Benchmarks look stable (#1234)", ranges: [[25, 29]] }),
        searchResult("r-1", { kind: "thread_reply", messageId: "m-parent", threadId: "r-1", channelId: "c-general", channelName: "general" }),
      ],
      nextCursor: null,
    } satisfies SearchPage;
    const { type, press, actions, onClose, activeText, searchWorkspace } = setUp(answer);
    type("1234");
    expect(screen.getAllByRole("option")).toHaveLength(1);
    press("Enter");
    expect(searchWorkspace).toHaveBeenCalledWith(expect.objectContaining({ q: "1234" }));
    expect(onClose).not.toHaveBeenCalled();
    await screen.findByRole("listbox", { name: "Messages" });
    await screen.findAllByText("1234", { selector: "mark" });
    expect(activeText()).toContain("#history");

    press("ArrowDown");
    press("Enter");
    expect(actions.navigateToChannel).toHaveBeenCalledWith("c-general", "m-parent");
    expect(actions.openThread).toHaveBeenCalledWith("c-general", "m-parent");
    expect(onClose).toHaveBeenCalledTimes(1);
  });

  it("says so when nothing matches", async () => {
    const { type, press } = setUp();
    type("nothingatall");
    press("Enter");
    expect(await screen.findByText('No messages match "nothingatall"')).toBeTruthy();
  });

  it("Escape closes the palette", () => {
    const { press, onClose, actions } = setUp();
    act(() => {
      press("Escape");
    });
    expect(onClose).toHaveBeenCalledTimes(1);
    expect(actions.selectChannel).not.toHaveBeenCalled();
  });
});
