import { useStore } from "zustand";
import { workspaceStore, type WorkspaceState } from "./workspaceStore";

/** A slice of the workspace frame's state; the component redraws when it changes. */
export function useWorkspace<T>(select: (state: WorkspaceState) => T): T {
  return useStore(workspaceStore, select);
}
