import { useStore } from "zustand";
import { taskStore, type TaskState } from "./taskStore";

/** Reads the task store from a component. */
export function useTasks<T>(select: (state: TaskState) => T): T {
  return useStore(taskStore.store, select);
}
