import { describe, expect, it, vi } from "vitest";
import type { TaskEventHandler } from "../api/realtime";
import { runSessionHooks } from "../api/session/sessionHooks";
import { installTasks } from "./tasksWiring";
import { TaskStore } from "./taskStore";
import { board } from "./testBoard";

describe("tasks wiring", () => {
  it("routes task events, resets on session changes and tells the views to reload after a reconnect", () => {
    const store = new TaskStore();
    let handler: TaskEventHandler | null = null;
    const integrations = installTasks({
      store,
      realtime: { setTaskEventHandler: (next) => (handler = next) },
      getUserId: () => "me",
      onUnauthorized: () => undefined,
    });
    handler!({ type: "task-board-created", actorId: "other", board: board("b1") });
    handler!({ type: "task-board-created", actorId: "me", board: board("mine") });
    expect(store.state.boardOrder).toEqual(["b1"]);

    const reload = vi.fn();
    store.onReconnect(reload);
    integrations.refreshTaskViews();
    expect(reload).toHaveBeenCalledTimes(1);

    runSessionHooks("resetTaskStore");
    expect(store.state.boardOrder).toEqual([]);
    expect(store.state.currentUserId).toBe("me");
  });
});
