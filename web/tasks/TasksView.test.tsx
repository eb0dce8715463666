// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { makeToken } from "../test/tokens";
import type { CardDetails } from "./detailsTypes";
import TasksView from "./TasksView";
import { taskStore } from "./taskStore";
import { board, card, list } from "./testBoard";

type Route = (body: unknown) => { status: number; body?: unknown };

let routes: Record<string, Route> = {};

function respond(status: number, body?: unknown): Response {
  return new Response(status === 204 ? null : JSON.stringify(body ?? {}), { status, headers: { "Content-Type": "application/json" } });
}

beforeEach(() => {
  localStorage.setItem("token", makeToken({ sub: "me", orgId: "o1", exp: Math.floor(Date.now() / 1000) + 3600 }));
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string, init?: RequestInit) => {
      const key = `${init?.method ?? "GET"} ${new URL(url).pathname.replace(/^\/chat/, "")}`;
      const route = routes[key];
      if (!route) return respond(404, { error: `no route ${key}` });
      const answer = route(init?.body ? JSON.parse(String(init.body)) : undefined);
      return respond(answer.status, answer.body);
    }),
  );
});

afterEach(() => {
  cleanup();
  taskStore.reset();
  routes = {};
  vi.unstubAllGlobals();
});

const details: CardDetails = {
  labels: [],
  availableLabels: [],
  checklists: [
    {
      id: "k1",
      cardId: "c1",
      title: "Launch checklist",
      position: 1024,
      createdBy: "u1",
      createdAt: 1,
      updatedAt: 1,
      items: [true, true, false].map((checked, i) => ({ id: `i${i}`, checklistId: "k1", text: `Step ${i}`, checked, position: 1024 * (i + 1), createdBy: "u1", createdAt: 1, updatedAt: 1 })),
    },
  ],
  attachments: [],
  comments: [],
  activities: [],
};

describe("TasksView", () => {
  it("shows a board's lists and cards, and a card's details with sanitised text", async () => {
    const described = { ...card("c1", "l1", 1024), description: '<p>Ship <img src=x onerror="alert(1)">it</p>', dueDate: Date.parse("2020-01-02T00:00:00"), assigneeId: "gone" };
    routes = {
      "GET /task-boards": () => ({ status: 200, body: { boards: [board("b1")] } }),
      "GET /task-boards/b1": () => ({ status: 200, body: { board: board("b1"), lists: [list("l1", "b1", 1024), list("l2", "b1", 2048)], cards: [described, card("c2", "l2", 1024)] } }),
      "GET /task-cards/c1/details": () => ({ status: 200, body: { details } }),
      "POST /task-cards/c1/comments": () => ({ status: 500, body: { error: "Comment failed" } }),
    };
    render(<TasksView boardId="b1" currentUserId="me" onSelectBoard={vi.fn()} />);
    const first = await screen.findByRole("region", { name: "List l1" });
    expect(within(first).getByText("Card c1")).toBeTruthy();
    expect(within(first).getByRole("img", { name: "Has description" })).toBeTruthy();
    expect(within(first).getByTitle("Former member").textContent).toBe("?");
    expect(within(screen.getByRole("region", { name: "List l2" })).getByText("Card c2")).toBeTruthy();

    fireEvent.click(within(first).getByText("Card c1"));
    const dialog = await screen.findByRole("dialog", { name: "Card details" }, { timeout: 15_000 });
    expect(await within(dialog).findByText("67%")).toBeTruthy();
    expect(dialog.innerHTML).not.toContain("onerror");
    expect(within(dialog).getByText("in list List l1")).toBeTruthy();

    const field = within(dialog).getByLabelText("Comment") as HTMLTextAreaElement;
    fireEvent.change(field, { target: { value: "Keep me" } });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Comment" }));
    });
    expect(await within(dialog).findByText("Comment failed")).toBeTruthy();
    expect(field.value).toBe("Keep me");
  }, 30_000);

  it("the empty gallery offers a board and the create dialog checks the name", async () => {
    routes = { "GET /task-boards": () => ({ status: 200, body: { boards: [] } }) };
    render(<TasksView boardId={null} currentUserId="me" onSelectBoard={vi.fn()} />);
    fireEvent.click(await screen.findByRole("button", { name: "Create board" }));
    const dialog = await screen.findByRole("dialog", { name: "Create board" });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Create board" }));
    });
    expect(await within(dialog).findByText("Board name is required")).toBeTruthy();
    fireEvent.change(within(dialog).getByPlaceholderText("Board name"), { target: { value: "x".repeat(121) } });
    await act(async () => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Create board" }));
    });
    expect(await within(dialog).findByText("Board name is too long")).toBeTruthy();
  });
});
