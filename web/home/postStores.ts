import { createStore, type StoreApi } from "zustand/vanilla";
import type { Post, PostComment, PostsApi } from "./postsApi";

function messageOf(error: unknown, fallback: string): string {
  return error instanceof Error && error.message ? error.message : fallback;
}

export interface PostListState {
  posts: Post[];
  loading: boolean;
  error: string | null;
}

export interface PostListStore extends StoreApi<PostListState> {
  load(): Promise<void>;
  create(title: string, content: string): Promise<Post | null>;
  clearError(): void;
}

/** One screen's list of the workspace's posts; each screen that shows posts holds its own. */
export function createPostListStore(api: Pick<PostsApi, "listPosts" | "createPost">, token: string | null): PostListStore {
  const store = createStore<PostListState>(() => ({ posts: [], loading: false, error: null }));
  let request = 0;
  return Object.assign(store, {
    async load() {
      if (!token) return;
      const mine = ++request;
      store.setState({ loading: true, error: null });
      try {
        const posts = await api.listPosts(token);
        if (mine === request) store.setState({ posts, loading: false });
      } catch (error) {
        // The posts already shown stay; the failure replaces them on screen until the next load.
        if (mine === request) store.setState({ loading: false, error: messageOf(error, "Failed to fetch posts") });
      }
    },

    async create(title: string, content: string) {
      if (!token) return null;
      try {
        const post = await api.createPost(token, title, content);
        store.setState((state) => ({ posts: [post, ...state.posts.filter((p) => p.id !== post.id)] }));
        return post;
      } catch {
        // The create dialog shows this failure itself and keeps the text; the list stays.
        return null;
      }
    },

    clearError() {
      store.setState({ error: null });
    },
  });
}

export interface CommentListState {
  comments: PostComment[];
  loading: boolean;
  error: string | null;
}

export interface CommentListStore extends StoreApi<CommentListState> {
  load(): Promise<void>;
  create(content: string): Promise<PostComment | null>;
  update(commentId: string, content: string): Promise<boolean>;
  remove(commentId: string): Promise<boolean>;
}

/** The comments of one open post. Edits and deletions show at once and roll back on failure. */
export function createCommentListStore(
  api: Pick<PostsApi, "listComments" | "createComment" | "updateComment" | "deleteComment">,
  token: string | null,
  postId: string | null,
  now: () => Date = () => new Date(),
): CommentListStore {
  const store = createStore<CommentListState>(() => ({ comments: [], loading: false, error: null }));
  const ready = (): { token: string; postId: string } | null => (token && postId ? { token, postId } : null);
  return Object.assign(store, {
    async load() {
      const ids = ready();
      if (!ids) return;
      store.setState({ loading: true, error: null });
      try {
        const comments = await api.listComments(ids.token, ids.postId);
        store.setState({ comments, loading: false });
      } catch (error) {
        store.setState({ loading: false, error: messageOf(error, "Failed to fetch comments") });
      }
    },

    async create(content: string) {
      const ids = ready();
      if (!ids) return null;
      try {
        const comment = await api.createComment(ids.token, ids.postId, content);
        store.setState((state) => ({ comments: [comment, ...state.comments] }));
        return comment;
      } catch (error) {
        store.setState({ error: messageOf(error, "Failed to create comment") });
        return null;
      }
    },

    async update(commentId: string, content: string) {
      const ids = ready();
      if (!ids) return false;
      const before = store.getState().comments;
      const updatedAt = now().toISOString();
      store.setState({ comments: before.map((c) => (c.id === commentId ? { ...c, content, updated_at: updatedAt } : c)) });
      try {
        const saved = await api.updateComment(ids.token, commentId, content);
        store.setState((state) => ({ comments: state.comments.map((c) => (c.id === commentId ? saved : c)) }));
        return true;
      } catch (error) {
        store.setState({ comments: before, error: messageOf(error, "Failed to update comment") });
        return false;
      }
    },

    async remove(commentId: string) {
      const ids = ready();
      if (!ids) return false;
      const before = store.getState().comments;
      store.setState({ comments: before.filter((c) => c.id !== commentId) });
      try {
        await api.deleteComment(ids.token, commentId);
        return true;
      } catch (error) {
        store.setState({ comments: before, error: messageOf(error, "Failed to delete comment") });
        return false;
      }
    },
  });
}
