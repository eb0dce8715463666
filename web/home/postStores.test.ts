import { afterEach, describe, expect, it, vi } from "vitest";
import type { Post, PostComment } from "./postsApi";
import { createCommentListStore, createPostListStore } from "./postStores";

const comment = (id: string, content: string): PostComment => ({
  id,
  content,
  author_id: "u1",
  author_first_name: "Ada",
  author_last_name: "Lovelace",
  created_at: "2026-01-05T10:00:00.000Z",
  updated_at: "2026-01-05T10:00:00.000Z",
});

function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const api = () => ({
  listComments: vi.fn(async () => [comment("c1", "first"), comment("c2", "second")]),
  createComment: vi.fn(),
  updateComment: vi.fn(),
  deleteComment: vi.fn(),
});

afterEach(() => vi.restoreAllMocks());

describe("comment list store", () => {
  it("shows an edit at once and rolls it back when the service refuses", async () => {
    const calls = api();
    const pending = deferred<PostComment>();
    calls.updateComment.mockReturnValue(pending.promise);
    const now = new Date("2026-01-06T08:00:00.000Z");
    const store = createCommentListStore(calls, "t", "p1", () => now);
    await store.load();
    const before = store.getState().comments;

    const saving = store.update("c2", "changed");
    expect(store.getState().comments[1]).toMatchObject({ content: "changed", updated_at: now.toISOString() });
    pending.reject(new Error("Failed to update comment"));
    await expect(saving).resolves.toBe(false);
    expect(store.getState().comments).toEqual(before);
    expect(store.getState().error).toBe("Failed to update comment");
  });

  it("takes the service's record when the edit succeeds, and rolls back a failed delete", async () => {
    const calls = api();
    const saved = { ...comment("c1", "better"), updated_at: "2026-01-06T08:00:01.000Z" };
    calls.updateComment.mockResolvedValue(saved);
    calls.deleteComment.mockRejectedValue(new Error("Failed to delete comment"));
    const store = createCommentListStore(calls, "t", "p1");
    await store.load();
    await expect(store.update("c1", "better")).resolves.toBe(true);
    expect(store.getState().comments[0]).toEqual(saved);
    await expect(store.remove("c2")).resolves.toBe(false);
    expect(store.getState().comments.map((c) => c.id)).toEqual(["c1", "c2"]);
  });

  it("does nothing without a token or post", async () => {
    const calls = api();
    const store = createCommentListStore(calls, null, "p1");
    await store.load();
    expect(await store.create("x")).toBeNull();
    expect(calls.listComments).not.toHaveBeenCalled();
    expect(calls.createComment).not.toHaveBeenCalled();
  });
});

describe("post list store", () => {
  const post = (id: string) => ({ id, title: id }) as Post;

  it("puts a created post first; a failed create keeps the list and its error clear", async () => {
    const listPosts = vi.fn(async () => [post("old")]);
    const createPost = vi.fn().mockResolvedValueOnce(post("new")).mockRejectedValueOnce(new Error("Failed to create post"));
    const store = createPostListStore({ listPosts, createPost }, "t");
    await store.load();
    expect(await store.create(" Title ", "<p></p>")).toEqual(post("new"));
    expect(createPost).toHaveBeenCalledWith("t", " Title ", "<p></p>");
    expect(await store.create("T", "<p>x</p>")).toBeNull();
    expect(store.getState()).toMatchObject({ posts: [post("new"), post("old")], error: null });
  });

  it("keeps the posts it had when a load fails", async () => {
    const listPosts = vi.fn().mockResolvedValueOnce([post("a")]).mockRejectedValueOnce(new Error("Failed to fetch posts"));
    const store = createPostListStore({ listPosts, createPost: vi.fn() }, "t");
    await store.load();
    await store.load();
    expect(store.getState()).toMatchObject({ posts: [post("a")], loading: false, error: "Failed to fetch posts" });
  });
});
