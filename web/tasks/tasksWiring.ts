import { getRealtimeClient, type RealtimeClient } from "../api/realtime";
import { registerSessionHook } from "../api/session/sessionHooks";
import { onSessionInvalid } from "../api/session/sessionOperations";
import { USER_ID_KEY } from "../api/session/storage";
import { setTasksUnauthorizedHandler } from "./tasksApi";
import { taskStore as defaultStore, type TaskStore } from "./taskStore";

/** What the workspace frame calls on the tasks side. */
export interface TasksIntegrations {
  /** After a reconnect: the open task screens read their boards again. */
  refreshTaskViews(): void;
}

export interface TasksWiringOptions {
  store?: TaskStore;
  realtime?: Pick<RealtimeClient, "setTaskEventHandler">;
  getUserId?: () => string | null;
  onUnauthorized?: () => void;
}

/** Connects the task store with the realtime client and the session. Run once at start. */
export function installTasks(options: TasksWiringOptions = {}): TasksIntegrations {
  const store = options.store ?? defaultStore;
  const realtime = options.realtime ?? getRealtimeClient();
  const getUserId = options.getUserId ?? (() => localStorage.getItem(USER_ID_KEY));

  store.setCurrentUserId(getUserId());
  realtime.setTaskEventHandler((event) => {
    // The signed-in user may have changed since start; own events must still be recognised.
    store.setCurrentUserId(getUserId());
    store.applyServerEvent(event);
  });
  registerSessionHook("resetTaskStore", () => store.reset());
  setTasksUnauthorizedHandler(options.onUnauthorized ?? onSessionInvalid);

  return {
    refreshTaskViews() {
      store.setCurrentUserId(getUserId());
      store.notifyReconnect();
    },
  };
}
