import { useStore } from "zustand";
import { frameDialogs, type FrameDialogs } from "./frameDialogs";

/** Which of the frame's dialogs are open; the component redraws when that changes. */
export function useFrameDialogs<T>(select: (state: FrameDialogs) => T): T {
  return useStore(frameDialogs, select);
}
