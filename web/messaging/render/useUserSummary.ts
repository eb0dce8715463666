import { useCallback, useEffect, useSyncExternalStore } from "react";
import type { UserCache, UserSummary } from "./userCache";
import { userCache as sharedCache } from "./userCacheInstance";

/** The author summary of one user, fetched on first need and shared by every item. */
export function useUserSummary(userId: string | null | undefined, cache: UserCache = sharedCache): UserSummary | undefined {
  const id = userId ?? "";
  const read = useCallback(() => (id ? cache.get(id) : undefined), [cache, id]);
  const user = useSyncExternalStore(cache.subscribe, read, read);
  useEffect(() => {
    if (id && !user) void cache.request(id);
  }, [cache, id, user]);
  return user;
}
