import { Bell, RefreshCw } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { useStore } from "zustand";
import type { ActivityEndpoints } from "../api/chat/activity";
import { Button } from "../app/ui/Button";
import { cn } from "../app/ui/cn";
import { createSentinelTrigger } from "../messaging/sentinelTrigger";
import { ActivityCard } from "./ActivityCard";
import { ACTIVITY_FILTERS, FILTER_HINTS, filterEntries, unreadCount } from "./activityFeed";
import { createActivityStore, type ActivityStore } from "./activityStore";

/** How far outside the list's visible area the sentinel starts the next page. */
export const SENTINEL_MARGIN_PX = 320;
export const SENTINEL_DEBOUNCE_MS = 300;

export interface ActivityViewProps {
  token: string | null;
  api: Pick<ActivityEndpoints, "fetchActivity" | "markActivityRead">;
  navigateToChannel(channelId: string, messageId?: string): void;
}

function SkeletonCard() {
  return <div data-testid="activity-skeleton" className="h-20 animate-pulse rounded-lg bg-surface-sunken motion-reduce:animate-none" />;
}

// Watches the sentinel; rebuilt whenever the paging flags change so that a
// sentinel still in range after a page (or a failure) fires again.
function useNextPageSentinel(store: ActivityStore, scrollArea: HTMLElement | null, sentinel: HTMLElement | null) {
  const loading = useStore(store, (s) => s.loading);
  const loadingMore = useStore(store, (s) => s.loadingMore);
  const hasMore = useStore(store, (s) => s.hasMore);
  const cursor = useStore(store, (s) => s.cursor);
  useEffect(() => {
    if (!scrollArea || !sentinel || typeof IntersectionObserver === "undefined") return;
    const trigger = createSentinelTrigger({
      canLoad: () => {
        const state = store.getState();
        return !state.loading && !state.loadingMore && state.hasMore;
      },
      load: () => void store.loadNext(),
      delayMs: SENTINEL_DEBOUNCE_MS,
    });
    const observer = new IntersectionObserver((records) => {
      if (records.some((record) => record.isIntersecting)) trigger.sighted();
    }, { root: scrollArea, rootMargin: `${SENTINEL_MARGIN_PX}px` });
    observer.observe(sentinel);
    return () => {
      observer.disconnect();
      trigger.cancel();
    };
  }, [store, scrollArea, sentinel, loading, loadingMore, hasMore, cursor]);
}

/** The member's activity feed in this workspace, loaded when the view opens and on Refresh. */
export function ActivityView({ token, api, navigateToChannel }: ActivityViewProps) {
  const [store] = useState(() => createActivityStore({ api, token }));
  const { entries, filter, loading, loadingMore, hasMore, error } = useStore(store);
  const [scrollArea, setScrollArea] = useState<HTMLDivElement | null>(null);
  const [sentinel, setSentinel] = useState<HTMLDivElement | null>(null);
  const started = useRef(false);

  useEffect(() => {
    if (started.current) return;
    started.current = true;
    void store.loadFirst();
  }, [store]);

  useNextPageSentinel(store, scrollArea, sentinel);

  const shown = filterEntries(entries, filter);
  const unread = unreadCount(entries);

  return (
    <div className="flex h-full flex-col overflow-hidden">
      <header className="flex items-center justify-between gap-4 border-b border-hair px-6 py-4">
        <div className="flex items-center gap-2">
          <h1 className="text-xl font-semibold text-ink">Activity</h1>
          {unread > 0 && (
            <span aria-label={`${unread} unread`} className="rounded-full bg-danger px-2 text-xs font-medium text-white">
              {unread}
            </span>
          )}
        </div>
        <Button variant="secondary" onClick={() => void store.loadFirst()} disabled={loading}>
          <RefreshCw className={cn("size-4", loading && "animate-spin motion-reduce:animate-none")} strokeWidth={1.75} aria-hidden="true" />
          Refresh
        </Button>
      </header>
      <div role="group" aria-label="Filter activity" className="flex gap-1 px-6 pt-3">
        {ACTIVITY_FILTERS.map((name) => (
          <button
            key={name}
            type="button"
            aria-pressed={filter === name}
            onClick={() => store.setFilter(name)}
            className={cn(
              "rounded-full px-3 py-1 text-sm",
              filter === name ? "bg-accent text-ink-inverse" : "text-ink-muted hover:bg-accent-soft hover:text-ink",
            )}
          >
            {name}
          </button>
        ))}
      </div>
      <div ref={setScrollArea} data-testid="activity-scroll" className="min-h-0 flex-1 overflow-y-auto px-6 py-3">
        {error && (
          <p role="alert" className="mb-3 rounded-md border border-danger bg-danger-soft px-3 py-2 text-sm text-danger">
            {error}
          </p>
        )}
        {loading ? (
          <div className="flex flex-col gap-2">
            {Array.from({ length: 7 }, (_, index) => (
              <SkeletonCard key={index} />
            ))}
          </div>
        ) : shown.length === 0 ? (
          <div className="flex flex-col items-center py-16 text-center">
            <Bell className="size-8 text-ink-subtle" strokeWidth={1.75} aria-hidden="true" />
            <p className="mt-3 text-sm font-medium text-ink">No activity yet</p>
            <p className="mt-1 text-sm text-ink-muted">{FILTER_HINTS[filter]}</p>
          </div>
        ) : (
          <>
            <ul aria-label="Activity" className="flex flex-col gap-2">
              {shown.map((entry) => (
                <li key={entry.id}>
                  <ActivityCard entry={entry} onOpen={navigateToChannel} />
                </li>
              ))}
            </ul>
            <div ref={setSentinel} data-testid="activity-sentinel" className="h-px" />
            {loadingMore && (
              <div className="mt-2">
                <SkeletonCard />
              </div>
            )}
            {!hasMore && <p className="py-4 text-center text-sm text-ink-muted">You're caught up.</p>}
          </>
        )}
      </div>
    </div>
  );
}
