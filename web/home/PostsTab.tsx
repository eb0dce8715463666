import { FileText, Plus } from "lucide-react";
import { useEffect, useState } from "react";
import { useStore } from "zustand";
import { Button } from "../app/ui/Button";
import { Spinner } from "../app/ui/Spinner";
import { FadeSlide } from "./FadeSlide";
import { PostCard } from "./PostCard";
import { PostDetail } from "./PostDetail";
import { PostFormDialog } from "./PostFormDialog";
import { postsApi } from "./postsApi";
import { postOpenRequest, takePostOpenRequest } from "./postOpenRequest";
import { createPostListStore, type PostListStore } from "./postStores";

function PostList({ store, onOpen, onCreate }: { store: PostListStore; onOpen(postId: string): void; onCreate(): void }) {
  const { posts, loading, error } = useStore(store);
  if (loading && posts.length === 0) {
    return (
      <div className="flex items-center justify-center gap-2 py-16 text-sm text-ink-muted">
        <Spinner /> Loading posts...
      </div>
    );
  }
  if (error) {
    return (
      <p role="alert" className="rounded-md border border-danger bg-danger-soft px-3 py-2 text-sm text-danger">
        {error}
      </p>
    );
  }
  if (posts.length === 0) {
    return (
      <div className="flex flex-col items-center py-16 text-center">
        <FileText className="size-8 text-ink-subtle" strokeWidth={1.75} aria-hidden="true" />
        <p className="mt-3 text-sm font-medium text-ink">No posts yet</p>
        <p className="mt-1 text-sm text-ink-muted">Be the first to share something with your team</p>
        <Button className="mt-4" onClick={onCreate}>
          <Plus className="size-4" strokeWidth={1.75} aria-hidden="true" />
          Create First Post
        </Button>
      </div>
    );
  }
  return (
    <ul aria-label="Posts" className="flex flex-col gap-3">
      {posts.map((post) => (
        <li key={post.id}>
          <PostCard post={post} onOpen={() => onOpen(post.id)} />
        </li>
      ))}
    </ul>
  );
}

/** The Posts tab: the workspace's posts, or one post's detail screen. */
export function PostsTab({ token, currentUserId }: { token: string | null; currentUserId: string | null }) {
  const [store] = useState(() => createPostListStore(postsApi, token));
  const [openPostId, setOpenPostId] = useState<string | null>(null);
  const requestedPost = useStore(postOpenRequest, (state) => state.postId);
  useEffect(() => {
    if (requestedPost) setOpenPostId(takePostOpenRequest());
  }, [requestedPost]);
  const [creating, setCreating] = useState(false);

  useEffect(() => {
    void store.load();
  }, [store]);

  if (openPostId) {
    return (
      <FadeSlide key={`post-${openPostId}`}>
        <PostDetail
          postId={openPostId}
          token={token}
          currentUserId={currentUserId}
          onBack={() => setOpenPostId(null)}
          onDeleted={() => {
            // The list would otherwise still show the deleted post.
            setOpenPostId(null);
            void store.load();
          }}
        />
      </FadeSlide>
    );
  }

  return (
    <FadeSlide key="list">
      <div className="mb-4 flex items-start justify-between gap-4">
        <div>
          <h2 className="text-lg font-semibold text-ink">Posts</h2>
          <p className="text-sm text-ink-muted">Share knowledge and updates with your team</p>
        </div>
        <Button onClick={() => setCreating(true)}>
          <Plus className="size-4" strokeWidth={1.75} aria-hidden="true" />
          New Post
        </Button>
      </div>
      <PostList store={store} onOpen={setOpenPostId} onCreate={() => setCreating(true)} />
      <PostFormDialog
        open={creating}
        mode="create"
        onClose={() => setCreating(false)}
        onSubmit={async (title, content) => (await store.create(title, content)) !== null}
      />
    </FadeSlide>
  );
}
