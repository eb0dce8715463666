import { createStore, type StoreApi } from "zustand/vanilla";
import type { Post, PostsApi } from "./postsApi";

export interface PostDetailState {
  post: Post | null;
  loading: boolean;
  error: string | null;
}

export interface PostDetailStore extends StoreApi<PostDetailState> {
  load(): Promise<void>;
  /** Saves an edit; true when the service took it (the screen then shows its answer). */
  update(title: string, content: string): Promise<boolean>;
  remove(): Promise<boolean>;
}

/** One post on its detail screen. */
export function createPostDetailStore(
  api: Pick<PostsApi, "getPost" | "updatePost" | "deletePost">,
  token: string | null,
  postId: string,
): PostDetailStore {
  const store = createStore<PostDetailState>(() => ({ post: null, loading: true, error: null }));
  return Object.assign(store, {
    async load() {
      if (!token) {
        store.setState({ loading: false });
        return;
      }
      store.setState({ loading: true, error: null });
      try {
        const post = await api.getPost(token, postId);
        store.setState({ post, loading: false });
      } catch (error) {
        store.setState({ post: null, loading: false, error: error instanceof Error ? error.message : "Failed to fetch post" });
      }
    },
    async update(title: string, content: string) {
      if (!token) return false;
      try {
        const post = await api.updatePost(token, postId, title, content);
        store.setState({ post });
        return true;
      } catch {
        return false; // logged by the request
      }
    },
    async remove() {
      if (!token) return false;
      try {
        await api.deletePost(token, postId);
        return true;
      } catch {
        return false; // logged by the request
      }
    },
  });
}
