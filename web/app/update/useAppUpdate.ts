import { useEffect } from "react";
import { useStore } from "zustand";
import type { AppUpdateState } from "./appUpdateStore";
import { appUpdateStore } from "./appUpdateStore";
import type { NoticeState } from "./updateNotice";
import { startupUpdateCheck, updateNotice } from "./updateInstance";

export function useAppUpdate<T>(select: (state: AppUpdateState) => T): T {
  return useStore(appUpdateStore.state, select);
}

export function useUpdateNotice<T>(select: (state: NoticeState) => T): T {
  return useStore(updateNotice.state, select);
}

/** Runs `onMount` after every mount; its own mark makes a second one a no-op. */
export function useStartupUpdateCheck(onMount: () => void = startupUpdateCheck): void {
  useEffect(() => {
    onMount();
  }, [onMount]);
}
