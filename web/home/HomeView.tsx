import { Bookmark, Pin } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { cn } from "../app/ui/cn";
import { createHomeStore, type HomeTab, type SavedMessagesSource } from "./homeStore";
import { postOpenRequest } from "./postOpenRequest";
import { PostsTab } from "./PostsTab";
import { postsApi } from "./postsApi";
import { createPostListStore } from "./postStores";
import { SavedMessageList } from "./SavedMessageList";

export interface HomeViewProps {
  token: string | null;
  currentUserId: string | null;
  source: SavedMessagesSource;
  navigateToChannel(channelId: string, messageId?: string): void;
}

const TABS: HomeTab[] = ["Pins", "Bookmarks", "Posts"];

function Skeleton() {
  return (
    <div aria-label="Loading home" className="flex flex-col gap-3">
      {Array.from({ length: 6 }, (_, index) => (
        <div key={index} className="h-16 animate-pulse rounded-lg bg-surface-sunken motion-reduce:animate-none" />
      ))}
    </div>
  );
}

/** The member's pins, bookmarks and the workspace's posts. */
export function HomeView({ token, currentUserId, source, navigateToChannel }: HomeViewProps) {
  const [store] = useState(() => createHomeStore(source, token));
  // The Home view's own post list, for the tab's count.
  const [posts] = useState(() => createPostListStore(postsApi, token));
  const { pins, bookmarks, loading, error, tab } = useStore(store);
  const postCount = useStore(posts, (state) => state.posts.length);
  const requestedPost = useStore(postOpenRequest, (state) => state.postId);

  // A post asked for from elsewhere opens in the Posts tab.
  useEffect(() => {
    if (requestedPost) store.selectTab("Posts");
  }, [requestedPost, store]);

  useEffect(() => {
    void store.load();
    void posts.load();
  }, [store, posts]);

  const counts: Record<HomeTab, number> = { Pins: pins.length, Bookmarks: bookmarks.length, Posts: postCount };

  return (
    <div className="flex h-full flex-col overflow-hidden">
      <header className="border-b border-hair px-6 py-4">
        <h1 className="text-xl font-semibold text-ink">Home</h1>
      </header>
      <div className="min-h-0 flex-1 overflow-y-auto px-6 py-4">
        {loading ? (
          <Skeleton />
        ) : error ? (
          <p role="alert" className="rounded-md border border-danger bg-danger-soft px-3 py-2 text-sm text-danger">
            Error: {error}
          </p>
        ) : (
          <>
            <div role="tablist" aria-label="Home sections" className="mb-4 flex gap-1 border-b border-hair">
              {TABS.map((name) => (
                <button
                  key={name}
                  type="button"
                  role="tab"
                  aria-selected={tab === name}
                  onClick={() => store.selectTab(name)}
                  className={cn(
                    "-mb-px inline-flex items-center gap-1.5 border-b-2 px-3 py-2 text-sm font-medium",
                    tab === name ? "border-accent text-ink" : "border-transparent text-ink-muted hover:text-ink",
                  )}
                >
                  {name}
                  {counts[name] > 0 && (
                    <span className="rounded-full bg-surface-sunken px-1.5 text-xs text-ink-muted">{counts[name]}</span>
                  )}
                </button>
              ))}
            </div>
            <div role="tabpanel" aria-label={tab}>
              {tab === "Pins" && (
                <SavedMessageList
                  label="Pinned messages"
                  entries={pins}
                  emptyIcon={<Pin className="size-8" strokeWidth={1.75} />}
                  emptyTitle="No pinned messages"
                  emptyHint="Pin important messages to find them quickly"
                  onOpen={navigateToChannel}
                />
              )}
              {tab === "Bookmarks" && (
                <SavedMessageList
                  label="Bookmarked messages"
                  entries={bookmarks}
                  emptyIcon={<Bookmark className="size-8" strokeWidth={1.75} />}
                  emptyTitle="No bookmarks"
                  emptyHint="Bookmark messages to save them for later"
                  onOpen={navigateToChannel}
                />
              )}
              {tab === "Posts" && <PostsTab token={token} currentUserId={currentUserId} />}
            </div>
          </>
        )}
      </div>
    </div>
  );
}
